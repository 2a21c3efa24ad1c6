// Names written into file lists so that each archiver takes them literally.
// (That the real programs do is shown end to end, through the command
// processor, in the session tests.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "infozip.h"
#include "lh.h"
#include "pkzip.h"

namespace {

// Checks how the InfoZIP, PKZIP and LH families turn one name into the text that stands for
// exactly that name in a file list. The three functions share one signature, so a single table
// drives them through a function pointer, with the use (archive member or disk file) chosen per
// row. A second test pins the exact buffer size at which a literal starts to fit and shows that a
// refused call leaves the bytes beyond the given size alone.
typedef BOOL (*PFNLITERAL)(PCSZ, LiteralUse, PSZ, size_t);

struct LiteralCase {
  PFNLITERAL pfn;
  LiteralUse use;
  const char* name;
  const char* literal;  // nullptr: cannot be written literally
};

TEST(LiteralName, EachFamilyQuotesAndEscapesWhatItsArchiverWouldMisread) {
  // For InfoZIP a colon is bracketed as the second character, where it would read as a drive, but
  // not in "dir/c:x". A backslash is doubled in a member name yet stays single in a file name,
  // where it separates directories.
  const LiteralCase cases[] = {
      {InfoZip_LiteralName, NAME_MEMBER, "-", "[-]"},
      {InfoZip_LiteralName, NAME_MEMBER, "-x y.txt", "\"[-]x y.txt\""},
      {InfoZip_LiteralName, NAME_MEMBER, "a-b", "a-b"},
      {InfoZip_LiteralName, NAME_MEMBER, "a*b?", "a[*]b[?]"},
      {InfoZip_LiteralName, NAME_MEMBER, "[ab]", "[[]ab]"},
      {InfoZip_LiteralName, NAME_MEMBER, "b\\c", "b\\\\c"},
      {InfoZip_LiteralName, NAME_MEMBER, "dir/File 1.txt", "\"dir/File 1.txt\""},
      {InfoZip_LiteralName, NAME_MEMBER, ">", "\">\""},
      {InfoZip_LiteralName, NAME_MEMBER, "c:notes", "c[:]notes"},
      {InfoZip_LiteralName, NAME_MEMBER, "dir/c:x", "dir/c:x"},
      {InfoZip_LiteralName, NAME_FILE, "-x", "./-x"},
      {InfoZip_LiteralName, NAME_FILE, "C:\\IN\\a*b [1].txt", "\"C:\\IN\\a[*]b [[]1].txt\""},
      {InfoZip_LiteralName, NAME_FILE, "q?.txt", "q[?].txt"},
      {InfoZip_LiteralName, NAME_MEMBER, "say \"hi\"", nullptr},
      {InfoZip_LiteralName, NAME_MEMBER, "two\nlines", nullptr},
      {InfoZip_LiteralName, NAME_MEMBER, "", nullptr},
      {Pkzip_LiteralName, NAME_MEMBER, "-", "-"},
      {Pkzip_LiteralName, NAME_MEMBER, "My File.txt", "\"My File.txt\""},
      {Pkzip_LiteralName, NAME_MEMBER, "a*b", "a*b"},
      {Pkzip_LiteralName, NAME_MEMBER, "--", nullptr},
      {Pkzip_LiteralName, NAME_MEMBER, "c:x", nullptr},
      {Pkzip_LiteralName, NAME_FILE, "C:\\IN\\x", "C:\\IN\\x"},
      {Lh_LiteralName, NAME_MEMBER, "c:x", nullptr},
      {Lh_LiteralName, NAME_FILE, "C:\\IN\\My x", "\"C:\\IN\\My x\""},
      {Lh_LiteralName, NAME_MEMBER, "My File.txt", "\"My File.txt\""},
      {Lh_LiteralName, NAME_MEMBER, "-README", "-README"},
      {Lh_LiteralName, NAME_MEMBER, "a?b", nullptr},
      {Lh_LiteralName, NAME_MEMBER, "/s", nullptr},
  };
  for (const LiteralCase& c : cases) {
    // The buffer starts out filled so that the empty string expected after a refusal must come
    // from the call itself.
    CHAR szLiteral[64] = "garbage";
    BOOL fWritten = c.pfn(c.name, c.use, szLiteral, sizeof szLiteral);
    if (c.literal) {
      EXPECT_TRUE(fWritten) << c.name;
      EXPECT_STREQ(szLiteral, c.literal) << c.name;
    } else {
      EXPECT_FALSE(fWritten) << c.name;
      EXPECT_STREQ(szLiteral, "") << c.name;
    }
  }
}

TEST(LiteralName, NeverWritesPastTheBuffer) {
  // Every character escaped: the literal is four times the name.
  std::string name(10, '*');
  CHAR szLiteral[48];
  std::memset(szLiteral, 'S', sizeof szLiteral);
  // Each star becomes "[*]", three characters, so ten stars need 30 characters and a terminator: a
  // size of 30 fails and 31 succeeds.
  EXPECT_FALSE(InfoZip_LiteralName(name.c_str(), NAME_MEMBER, szLiteral, 30));
  EXPECT_STREQ(szLiteral, "");
  for (size_t i = 30; i < sizeof szLiteral; ++i) EXPECT_EQ(szLiteral[i], 'S') << i;
  EXPECT_TRUE(InfoZip_LiteralName(name.c_str(), NAME_MEMBER, szLiteral, 31));
  EXPECT_EQ(std::strlen(szLiteral), 30u);
}

}  // namespace
