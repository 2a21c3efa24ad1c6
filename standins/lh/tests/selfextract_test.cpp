// SE.EXE joined in front of an archive, byte for byte as the command
// processor's copy /b joins them, makes a program that extracts the archive
// into its current directory.
#include <gtest/gtest.h>

#include "lhtest.h"

using namespace lhtest;

namespace {

// The module's bytes must come first, since the system recognises a program by the start of its
// file; the archive follows unchanged.
fs::path Join(const TempDir& t, const fs::path& archive, const std::string& exe) {
  WriteFile(t / exe, ReadFile(SeProgram()) + ReadFile(archive));
  // Sets owner read, write and execute, as the joined file cannot be started without execute
  // permission.
  fs::permissions(t / exe, fs::perms::owner_all);
  return t / exe;
}

}  // namespace

TEST(LhSelfExtractor, JoinedProgramExtractsIntoTheCurrentDirectory) {
  TempDir t;
  WriteFile(t / "src" / "tree" / "read me.txt", "hello");
  WriteFile(t / "src" / "tree" / "sub" / "data.bin", RandomBytes(200000, 9));
  WriteFile(t / "src" / "tree" / "ünï.txt", "non-ascii");
  ASSERT_EQ(RunProgram({LhProgram(), "A", "a.lzh", "tree", "/s", "/i", "/o"}, t / "src").code, 0);
  fs::path exe = Join(t, t / "src" / "a.lzh", "a.exe");

  // The program lies in t but runs from t/elsewhere, so files landing beside it can be told apart
  // from files landing in the current directory.
  fs::create_directories(t / "elsewhere");
  Result r = RunProgram({exe.string()}, t / "elsewhere");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(TreeOf(t / "elsewhere" / "tree"), TreeOf(t / "src" / "tree"));
  EXPECT_FALSE(fs::exists(t / "tree")) << "extracted beside the program instead of into the current directory";
}

// bsdtar unpacks the same archive, and its tree serves as the expected result, so no list of
// contents is kept here. Each archive gets its own TempDir, so no tree holds leftovers from
// another.
TEST(LhSelfExtractor, ArchivesOfOtherMethodsExtractToo) {
  for (const char* name : {"lha_lh6.lzh", "lha_lh7.lzh", "lha_header3.lzh"}) {
    SCOPED_TRACE(name);
    TempDir t;
    fs::path exe = Join(t, fs::path(OS2_TESTDATA_DIR) / "lzh" / name, "x.exe");
    fs::create_directories(t / "ours");
    fs::create_directories(t / "bsdtar");
    Result r = RunProgram({exe.string()}, t / "ours");
    EXPECT_EQ(r.code, 0) << r.output;
    RunProgram({"bsdtar", "-xf", (fs::path(OS2_TESTDATA_DIR) / "lzh" / name).string()}, t / "bsdtar");
    EXPECT_EQ(TreeOf(t / "ours"), TreeOf(t / "bsdtar"));
  }
}

// With nothing to extract, the program must both exit nonzero and print "Error: ", so a caller
// cannot mistake it for an empty archive.
TEST(LhSelfExtractor, ModuleAloneOrWithJunkSaysSoAndFails) {
  TempDir t;
  Result alone = RunProgram({SeProgram()}, t.path());
  EXPECT_NE(alone.code, 0);
  EXPECT_NE(alone.output.find("Error: "), std::string::npos);
  WriteFile(t / "junk.lzh", "not an archive, just text");
  fs::path exe = Join(t, t / "junk.lzh", "junk.exe");
  Result junk = RunProgram({exe.string()}, t.path());
  EXPECT_NE(junk.code, 0);
  EXPECT_NE(junk.output.find("Error: "), std::string::npos);
}
