// LH as the program drives it: the command lines of both launch forms through
// the command processor, the capture file read by the program's own listing
// parser, and the self-extractor joined by the command processor's copy.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "lh.h"
#include "lhtest.h"
#include "listingformat.h"
#include "lzhfixture.h"
#include "lzhwriter.h"

using namespace lhtest;

namespace {

std::string CmdProgram() { return std::string(OS2_BIN_DIR) + "/cmd"; }

class LhThroughTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(c() / "ARC");
    WriteFile(c() / "SRC" / "Readme.TXT", "read me");
    WriteFile(c() / "SRC" / "my file.txt", "with blanks");
    WriteFile(c() / "SRC" / "tools" / "tool.bin", RandomBytes(30000, 4));
    // R: reaches the whole host, so the self-extractor in the build is a DOS path too.
    ::setenv("OS2_DRIVES", ("C=" + c().string() + ";R=/").c_str(), 1);
    ::setenv("OS2_CURDIR", "C:\\", 1);
  }
  void TearDown() override {
    ::unsetenv("OS2_DRIVES");
    ::unsetenv("OS2_CURDIR");
  }
  fs::path c() const { return t_ / "c"; }
  // What the program hands CMD.EXE: its parameter string as one argument.
  Result Cmd(const std::string& parameters) { return RunProgram({CmdProgram(), parameters}, c()); }
  std::vector<std::string> ParsedNames() {
    std::FILE* capture = std::fopen((c() / "fv.cap").c_str(), "r");
    std::FILE* list = std::fopen((c() / "fv.lst").c_str(), "w");
    EXPECT_TRUE(capture && list);
    if (!capture || !list) return {};
    Lh_ReadListing(capture, list);
    std::fclose(capture);
    std::fclose(list);
    std::vector<std::string> names;
    std::string text = ReadFile(c() / "fv.lst"), line;
    for (char ch : text) {
      if (ch != '\n') {
        line += ch;
        continue;
      }
      EXPECT_EQ(line.back(), '*');
      names.push_back(line.substr(0, line.size() - 1));
      line.clear();
    }
    return names;
  }
  TempDir t_;
};

}  // namespace

TEST_F(LhThroughTheProgram, CommandLinesOfBothFormsWork) {
  ASSERT_EQ(Cmd("/C \"LH.EXE A C:\\ARC\\TOOLS.lzh C:\\SRC\\*.txt \"C:\\SRC\\tools\" /s /i /o > c:\\fv.cap\"").code, 0)
      << ReadFile(c() / "fv.cap");
  ASSERT_EQ(Cmd("/C \"LH.EXE L C:\\ARC\\TOOLS.lzh  /sio > c:\\fv.cap\"").code, 0);
  EXPECT_EQ(ParsedNames(), (std::vector<std::string>{"Readme.TXT", "my file.txt", "tools/", "tools/tool.bin"}));

  ASSERT_EQ(Cmd("/C \"LH.EXE X C:\\ARC\\TOOLS.lzh C:\\OUT \"my file.txt\" tools\\tool.bin /s /i /o  > c:\\fv.cap\"").code, 0)
      << ReadFile(c() / "fv.cap");
  EXPECT_EQ(ReadFile(c() / "OUT" / "my file.txt"), "with blanks");
  EXPECT_EQ(ReadFile(c() / "OUT" / "tools" / "tool.bin"), RandomBytes(30000, 4));

  ASSERT_EQ(Cmd("/C \"LH.EXE D C:\\ARC\\TOOLS.lzh Readme.TXT > c:\\fv.cap\"").code, 0);
  // The DOS form: no redirection, the capture file as the last word.
  ASSERT_EQ(RunProgram({std::string(OS2_BIN_DIR) + "/lh", "L", (c() / "ARC" / "TOOLS.lzh").string(), "/sio",
                        (c() / "fv.cap").string()}).code, 0);
  EXPECT_EQ(ParsedNames(), (std::vector<std::string>{"my file.txt", "tools/", "tools/tool.bin"}));
}

TEST_F(LhThroughTheProgram, CopyJoinsTheSelfExtractorIntoAWorkingProgram) {
  ASSERT_EQ(Cmd("/C \"LH.EXE A C:\\ARC\\TOOLS.lzh C:\\SRC\\tools /s /i /o > c:\\fv.cap\"").code, 0);
  std::string se;
  ASSERT_EQ(Cmd("/C \"copy /b R:" + [] {
              std::string p = std::string(OS2_BIN_DIR) + "/SE.EXE";
              for (auto& ch : p)
                if (ch == '/') ch = '\\';
              return p;
            }() + " + C:\\ARC\\TOOLS.lzh C:\\ARC\\TOOLS.exe\"").code, 0);
  ASSERT_TRUE(fs::exists(c() / "ARC" / "TOOLS.exe"));
  EXPECT_TRUE(ReadFile(c() / "ARC" / "TOOLS.exe") == ReadFile(std::string(OS2_BIN_DIR) + "/SE.EXE") +
                                                         ReadFile(c() / "ARC" / "TOOLS.lzh"));
  // The join carries no execute bit; the host needs one to run it.
  fs::permissions(c() / "ARC" / "TOOLS.exe", fs::perms::owner_exec, fs::perm_options::add);
  fs::create_directories(t_ / "run");
  Result r = RunProgram({(c() / "ARC" / "TOOLS.exe").string()}, t_ / "run");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(ReadFile(t_ / "run" / "tools" / "tool.bin"), RandomBytes(30000, 4));
}

// Sizes of any width keep their own columns, so the program's parser finds
// every name, blanks and all.
TEST(LhListingColumns, SizesUpTo64BitsKeepTheirColumns) {
  const std::vector<uint64_t> sizes = {0, 999999999ull, 1500000000ull, 4294967295ull, 9223372036854775808ull,
                                       18446744073709551615ull};
  std::string listing = lh::ListingHeader();
  std::vector<std::string> expected;
  uint64_t n = 0;
  for (uint64_t size : sizes)
    for (uint64_t packed : {size, size / 3}) {
      std::string name = "member " + std::to_string(n++) + ".bin";
      listing += lh::MemberLine({size, packed, "-lh5-", 1700000000, name});
      expected.push_back(name);
    }
  listing += lh::ListingRule() + lh::TotalsLine(18446744073709551615ull, 18446744073709551615ull, n);
  TempDir t;
  WriteFile(t / "fv.cap", listing);
  std::FILE* capture = std::fopen((t / "fv.cap").c_str(), "r");
  std::FILE* list = std::fopen((t / "fv.lst").c_str(), "w");
  ASSERT_TRUE(capture && list);
  Lh_ReadListing(capture, list);
  std::fclose(capture);
  std::fclose(list);
  std::vector<std::string> names;
  std::istringstream in(ReadFile(t / "fv.lst"));
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.size() - 1));
  EXPECT_EQ(names, expected) << listing;
}

// A sparse archive with a 1.5 GB stored member, listed by LH and read by the
// program's parser: the name comes through whole.
TEST_F(LhThroughTheProgram, AHugeMemberIsListedWithItsName) {
  const uint64_t huge = 1500000000ull;
  int fd = ::open((c() / "ARC" / "HUGE.LZH").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  lh::NewMember big;
  big.name = "a big one.bin";
  lh::HeaderFields fields;
  fields.method = "-lh0-";
  fields.packed = fields.original = static_cast<uint32_t>(huge);
  fields.crc = 0;  // the CRC of zeros
  std::vector<uint8_t> header = lh::Level2Header(big, fields);
  ASSERT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
  ASSERT_GE(::lseek(fd, static_cast<off_t>(huge), SEEK_CUR), 0);
  lh::NewMember after;
  after.name = "after.txt";
  lh::HeaderFields none;
  none.method = "-lh0-";
  std::vector<uint8_t> second = lh::Level2Header(after, none);
  second.push_back(0);
  ASSERT_EQ(::write(fd, second.data(), second.size()), static_cast<ssize_t>(second.size()));
  ::close(fd);
  ASSERT_EQ(Cmd("/C \"LH.EXE L C:\\ARC\\HUGE.LZH  /sio > c:\\fv.cap\"").code, 0) << ReadFile(c() / "fv.cap");
  EXPECT_EQ(ParsedNames(), (std::vector<std::string>{"a big one.bin", "after.txt"})) << ReadFile(c() / "fv.cap");
}

namespace {

// Text with a vocabulary, so that matches of many lengths and distances occur.
std::string Wordy(size_t size, uint32_t seed) {
  static const char* words[] = {"archive", "member", "LHarc", "the", "of", "Huffman", "window", "\n",
                                "  ", "0123456789", "distance", "length", "a", "ZZZZZZZZZZZZ"};
  std::string s;
  uint32_t x = seed;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    s += words[(x >> 16) % (sizeof words / sizeof *words)];
    s += ' ';
  }
  s.resize(size);
  return s;
}

std::string Periodic(size_t period, size_t size) {
  std::string chunk = RandomBytes(period, static_cast<uint32_t>(period)), s;
  while (s.size() < size) s += chunk;
  s.resize(size);
  return s;
}

const std::string kSep = "\xFF";

// What LHA programs of other systems write: LHarc's -lh1- with a DOS path,
// -lh4-, Amiga, OS/2 and X68000 headers at levels 1 and 2 with their own
// extended headers, a -lhd- tree with an empty directory, the other
// methods of the -lh5- family, LArc's -lz5- and a stored member.
std::vector<lhfixture::Member> OtherSystemsMembers() {
  using lhfixture::Member;
  std::vector<Member> m;
  auto add = [&](std::string method, int level, char os, std::string name, std::string dir, std::string data,
                 std::vector<lhfixture::Extension> ext = {}) {
    Member x;
    x.method = std::move(method);
    x.level = level;
    x.os = os;
    x.name = std::move(name);
    x.directory = std::move(dir);
    x.data = std::move(data);
    x.extensions = std::move(ext);
    m.push_back(std::move(x));
  };
  add("-lh1-", 0, 'M', "OLD\\LHARC.TXT", "", Wordy(9000, 1));
  add("-lh1-", 1, 'M', "small.txt", "lh1" + kSep, "lh1, level 1: " + Wordy(700, 2));
  add("-lh4-", 1, 'M', "LH4.BIN", "", Periodic(3000, 20000));
  add("-lh5-", 1, 'A', "amiga.txt", "", Wordy(3000, 3), {{0x3F, "an Amiga comment"}});
  add("-lh5-", 2, 'A', "amiga2.txt", "Work" + kSep + "amiga2" + kSep, Wordy(1000, 4));
  add("-lh5-", 2, '2', "startup.cmd", "", Wordy(2000, 5),
      {{0x7F, std::string("\x00\x00\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00", 12)}, {0x40, std::string("\x20\x00", 2)}});
  add("-lh5-", 1, 'H', "X68K.DOC", "", Wordy(1500, 6));
  add("-lhd-", 2, 'M', "", "tree" + kSep, "");
  add("-lhd-", 2, 'M', "", "tree" + kSep + "sub" + kSep, "");
  add("-lh5-", 2, 'M', "deep.txt", "tree" + kSep + "sub" + kSep, Wordy(5000, 7));
  add("-lhd-", 2, 'M', "", "empty" + kSep, "");
  add("-lh6-", 2, 'M', "lh6.bin", "", Periodic(20000, 60000));
  add("-lh7-", 2, 'M', "lh7.bin", "", Periodic(40000, 90000));
  add("-lhx-", 2, 'M', "lhx.bin", "", Periodic(50000, 110000));
  add("-lz5-", 0, 'M', "LARC.TXT", "", Wordy(777, 8));
  add("-lh0-", 0, 'M', "STORED.TXT", "", "stored as it is");
  return m;
}

}  // namespace

// Archives of every method and header form: LH extracts them as lha does,
// byte for byte; its listing, read by the program's parser, names every
// member; and a self-extractor made from them gives the same files.
TEST_F(LhThroughTheProgram, ArchivesOfOtherSystemsExtractListAndSelfExtract) {
  const std::vector<lhfixture::Member> members = OtherSystemsMembers();
  WriteFile(c() / "ARC" / "OTHERS.LZH", lhfixture::Archive(members));
  const fs::path archive = c() / "ARC" / "OTHERS.LZH";

  fs::create_directories(t_ / "lha");
  ASSERT_EQ(RunProgram({"lha", "xq", archive.string()}, t_ / "lha").code, 0);
  Result ours = RunProgram({std::string(OS2_BIN_DIR) + "/lh", "X", archive.string(), (t_ / "ours").string(), "/s",
                            "/i", "/o"});
  ASSERT_EQ(ours.code, 0) << ours.output;
  const auto reference = TreeOf(t_ / "lha");
  EXPECT_EQ(TreeOf(t_ / "ours"), reference) << ours.output;
  // Every member's data came out whole, whoever reads it.
  for (const auto& m : members) {
    if (m.method == "-lhd-") continue;
    bool found = false;
    for (const auto& [path, bytes] : TreeOf(t_ / "ours")) found = found || bytes == m.data;
    EXPECT_TRUE(found) << m.method << " " << m.name << " did not come out whole";
  }

  ASSERT_EQ(Cmd("/C \"LH.EXE L C:\\ARC\\OTHERS.LZH  /sio > c:\\fv.cap\"").code, 0) << ReadFile(c() / "fv.cap");
  // DOS names in capitals come in small letters, as lha has them.
  EXPECT_EQ(ParsedNames(), (std::vector<std::string>{"old/lharc.txt", "lh1/small.txt", "lh4.bin", "amiga.txt",
                                                     "Work/amiga2/amiga2.txt", "startup.cmd", "X68K.DOC", "tree/",
                                                     "tree/sub/", "tree/sub/deep.txt", "empty/", "lh6.bin", "lh7.bin",
                                                     "lhx.bin", "larc.txt", "stored.txt"}))
      << ReadFile(c() / "fv.cap");

  WriteFile(t_ / "others.exe", ReadFile(std::string(OS2_BIN_DIR) + "/SE.EXE") + ReadFile(archive));
  fs::permissions(t_ / "others.exe", fs::perms::owner_all);
  fs::create_directories(t_ / "self");
  Result self = RunProgram({(t_ / "others.exe").string()}, t_ / "self");
  ASSERT_EQ(self.code, 0) << self.output;
  EXPECT_EQ(TreeOf(t_ / "self"), reference) << self.output;
}
