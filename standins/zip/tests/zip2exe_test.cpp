// ZIP2EXE: the program it makes runs here and unpacks into the current
// directory.
#include <filesystem>
#include <gtest/gtest.h>

#include "standin_run.h"

namespace standin_test {
namespace {
namespace fs = std::filesystem;

TEST(Zip2Exe, MakesAProgramThatExtractsIntoTheCurrentDirectory) {
  ScratchDir dir;
  // The space in the name checks that the path travels as one argument through each program
  // started on the way.
  MakeZip(dir / "My Archive.zip", {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
  RunResult make = RunProgram(Standin("zip2exe"), {(dir / "My Archive.zip").string()}, dir.path());
  ASSERT_EQ(make.exitCode, 0) << make.output;
  fs::path exe = dir / "My Archive.exe";
  ASSERT_TRUE(fs::exists(exe));

  RunResult test = RunProgram("unzip", {"-t", exe.string()}, dir.path());
  EXPECT_EQ(test.exitCode, 0) << test.output;
  // unzip warns about extra bytes in front when the offsets do not account for the stub, so
  // silence shows that they were adjusted.
  EXPECT_EQ(test.output.find("warning"), std::string::npos) << test.output;

  // An empty directory of its own, so that the tree compared below holds nothing but what the
  // program unpacked.
  fs::create_directory(dir / "run");
  RunResult run = RunProgram(exe.string(), {}, dir / "run");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TreeOf(dir / "run"),
            (std::vector<std::pair<std::string, std::string>>{{"a.txt", "alpha"}, {"sub/b.txt", "beta"}}));
}

// The program would unpack with rules of its own: an archive with members
// or links that lead out of the current directory gets none.
TEST(Zip2Exe, MembersLeadingOutMakeNothing) {
  // The cases share one directory and one archive name, so a hostile.exe left by any of them would
  // fail that case's check.
  ScratchDir dir;
  struct {
    const char* what;
    std::vector<Entry> entries;
  } cases[] = {
      {"dot-dot", {{"../evil.txt", "x"}}},
      {"absolute", {{(dir / "evil.txt").string(), "x"}}},
      {"drive letter", {{"C:\\evil.txt", "x"}}},
      {"link out", {{"up", "..", true}, {"up/evil.txt", "x"}}},
      {"absolute link", {{"abs", dir.path().string(), true}}},
      // unzipsfx makes links of these systems' members too
      {"VMS link out", {{"up", "..", true, 2}}},
      {"Atari link out", {{"up", "../..", true, 5}}},
      {"BeOS link out", {{"abs", "/etc", true, 16}}},
      {"AtheOS link out", {{"up", "..", true, 30}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Entry> entries = c.entries;
    // A harmless member after the bad one: a single bad member is enough to refuse the whole
    // archive.
    entries.push_back({"good.txt", "good"});
    MakeZip(dir / "hostile.zip", entries);
    RunResult run = RunProgram(Standin("zip2exe"), {"hostile.zip"}, dir.path());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
    // A missing unzipsfx or zip would also give one line and a nonzero exit code; the word shows
    // that the members were the reason.
    EXPECT_NE(run.output.find("refused"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "hostile.exe"));
  }
  // Links that stay inside are fine.
  MakeZip(dir / "fine.zip", {{"sub/file", "data"}, {"sub/link", "file", true}});
  // The target "file" is taken relative to sub, so the link resolves to sub/file and stays inside.
  RunResult make = RunProgram(Standin("zip2exe"), {"fine.zip"}, dir.path());
  EXPECT_EQ(make.exitCode, 0) << make.output;
  EXPECT_TRUE(fs::exists(dir / "fine.exe"));
}

TEST(Zip2Exe, BadArchiveMakesNothing) {
  ScratchDir dir;
  fs::copy_file(fs::path(OS2_TESTDATA_DIR) / "zip/malformed1.zip", dir / "bad.zip");
  // The first name exists but is no usable archive, the second does not exist; the program reports
  // them with different messages but the same exit code.
  for (const char* name : {"bad.zip", "missing.zip"}) {
    SCOPED_TRACE(name);
    RunResult run = RunProgram(Standin("zip2exe"), {name}, dir.path());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
  }
  // Only bad.zip may remain. A leftover temporary file or program would raise the count to 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace standin_test
