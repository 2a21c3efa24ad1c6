// Program text in a text control: UTF-8 when it is valid UTF-8, otherwise
// code page 850 byte for byte, checked against the host's own converter.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "codepage.h"

using os2p::qt::Cp850ToUnicode;
using os2p::qt::DecodeProgramText;

namespace {

// The host C library's CP850 converter, as an independent reference.
std::u16string IconvCp850(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-16LE", "CP850");
  if (cd == (iconv_t)-1) return u"?";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* pin = in;
  char* pout = out;
  size_t cin = 1, cout = sizeof out;
  size_t rc = iconv(cd, &pin, &cin, &pout, &cout);
  iconv_close(cd);
  if (rc == (size_t)-1) return u"?";
  std::u16string s;
  for (char* p = out; p + 1 < pout; p += 2)
    s.push_back(char16_t(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
  return s;
}

}  // namespace

TEST(CodePage850, EveryHighByteAsTheHostConverterHasIt) {
  for (int byte = 0x80; byte <= 0xFF; byte++) {
    std::u16string expected = IconvCp850(static_cast<unsigned char>(byte));
    ASSERT_EQ(expected.size(), 1u) << "byte " << byte;
    EXPECT_EQ(Cp850ToUnicode(static_cast<unsigned char>(byte)), expected[0]) << "byte 0x" << std::hex << byte;
  }
}

TEST(CodePage850, ValidUtf8StaysUtf8AndAnythingElseIsTakenByteForByte) {
  struct Case {
    std::string bytes;
    QString shown;
  } cases[] = {
      {"plain ASCII", QStringLiteral("plain ASCII")},
      {"caf\xc3\xa9 \xe2\x94\x80", QString::fromUtf8("café ─")},         // UTF-8
      {"caf\x82 \xc4\xc4 \xb3", QString::fromUtf8("café ── │")},          // DOS text
      {"\xc3\xa9 then \x82", QString::fromUtf8("├® then é")},             // mixed: not UTF-8 as a whole
      {"\xed\xa0\x80", QString::fromUtf8("ÝáÇ")},          // a surrogate is no UTF-8
      {"", QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeProgramText(c.bytes.data(), c.bytes.size()), c.shown) << c.bytes;
  }
}
