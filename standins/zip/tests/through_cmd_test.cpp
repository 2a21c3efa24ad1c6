// The stand-ins started the way the front end starts them: the command
// processor's "/C" with DOS paths, the programs looked up as PKZIP.EXE,
// PKUNZIP.EXE and ZIP2EXE, the output redirected into the capture file.
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "standin_run.h"

namespace standin_test {
namespace {
namespace fs = std::filesystem;

class ThroughCmdTest : public ::testing::Test {
 protected:
  // Runs the command processor with one parameter string, drive C: being
  // the scratch directory's "c"; returns the capture file.
  std::string Cmd(const std::string& parameters) {
    fs::create_directories(drive_);
    fs::remove(drive_ / "fv.cap");
    RunResult run = RunProgram("env",
                               {"OS2_DRIVES=C=" + drive_.string(), "OS2_CURDIR=C:\\",
                                "PATH=" + std::string(OS2_BIN_DIR) + ":/usr/bin:/bin",
                                Standin("cmd"), "/C", parameters},
                               drive_);
    EXPECT_EQ(run.exitCode, 0) << parameters << "\n" << run.output;
    return fs::exists(drive_ / "fv.cap") ? ReadFile(drive_ / "fv.cap") : run.output;
  }
  ScratchDir dir_;
  fs::path drive_ = dir_ / "c";
};

TEST_F(ThroughCmdTest, EveryOperationOfTheZipFamily) {
  WriteFile(drive_ / "DOCS/Read Me.TXT", "readme");
  WriteFile(drive_ / "DOCS/sub/b.txt", "b");

  Cmd("\"PKZIP.EXE -ex -r -p C:\\A.zip C:\\DOCS\\*.* > c:\\fv.cap\"");
  std::string listing = Cmd("\"PKZIP.EXE -vb C:\\A.zip > c:\\fv.cap\"");
  EXPECT_NE(listing.find("  DOCS/Read Me.TXT\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  DOCS/sub/b.txt\n"), std::string::npos) << listing;

  Cmd("\"PKUNZIP.EXE -o C:\\A.zip C:\\OUT  > c:\\fv.cap\"");  // an empty list: every member
  EXPECT_EQ(TreeOf(drive_ / "OUT"),
            (std::vector<std::pair<std::string, std::string>>{{"Read Me.TXT", "readme"}, {"b.txt", "b"}}));

  Cmd("\"PKUNZIP.EXE -o -d C:\\A.zip C:\\TREE \"DOCS/Read Me.TXT\" > c:\\fv.cap\"");
  EXPECT_EQ(ReadFile(drive_ / "TREE/DOCS/Read Me.TXT"), "readme");

  Cmd("\"PKZIP.EXE -d C:\\A.zip DOCS/sub/b.txt > c:\\fv.cap\"");
  listing = Cmd("\"PKZIP.EXE -vb C:\\A.zip > c:\\fv.cap\"");
  EXPECT_EQ(listing.find("b.txt"), std::string::npos) << listing;

  Cmd("\"ZIP2EXE C:\\A.zip\"");
  EXPECT_TRUE(fs::exists(drive_ / "A.exe"));
}

TEST_F(ThroughCmdTest, MoveTakesTheSourcesAway) {
  WriteFile(drive_ / "IN/x.txt", "x");
  Cmd("\"PKZIP.EXE -m C:\\M.zip C:\\IN\\X.TXT > c:\\fv.cap\"");
  EXPECT_FALSE(fs::exists(drive_ / "IN/x.txt"));
  EXPECT_EQ(RunProgram("unzip", {"-p", (drive_ / "M.zip").string(), "x.txt"}).output, "x");
}

}  // namespace
}  // namespace standin_test
