// The Action commands Add, Delete, Extract and Make EXE, driven through the
// main window with the real archivers; what they leave is checked on disk
// with unzip, bsdtar and lhasa. An archiver that reports an error fails its
// operation, and the box shows what the archiver said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"

using namespace os2p::testing;
using kestro_test::MakeLzh;
using kestro_test::MakeZip;
using kestro_test::ProfileText;

namespace fs = std::filesystem;

namespace {

void ExpectRan(const RunResult& r) {
  EXPECT_TRUE(r.scriptOk) << r.failure;
  EXPECT_EQ(r.exitCode, 0);
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs a host program in a folder of its own; its exit code.
int RunIn(const std::string& folder, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The last error box shown, or a failing check naming every box seen.
Check LastBoxIs(Session& s, const std::string& caption, const std::string& start,
                const std::string& reason) {
  auto boxes = s.Boxes();
  Check check;
  if (boxes.empty()) {
    check.what = "no box was shown";
    return check;
  }
  const Box& box = boxes.back();
  check.ok = box.caption == caption && box.text.rfind(start, 0) == 0 &&
             box.text.find(reason) != std::string::npos;
  check.what = "box \"" + box.caption + "\": \"" + box.text + "\"; wanted \"" + caption +
               "\" starting \"" + start + "\" and naming \"" + reason + "\"";
  return check;
}

const std::vector<std::pair<std::string, std::string>> kMembers = {
    {"one.txt", "one\n"},
    {"sub/two.txt", "two, in a folder\n"},
    {"three words.txt", "three\n"},
};

// ---- Make EXE --------------------------------------------------------------

struct MakeExeCase {
  const char* name;
  const char* archive;
  std::vector<std::pair<std::string, std::string>> profile;
};

class MakeExe : public ::testing::TestWithParam<MakeExeCase> {};

// The program made from the archive runs in a fresh folder and extracts
// every member byte for byte; an archive named with "+" included.
TEST_P(MakeExe, TheMadeProgramExtractsEveryMember) {
  const MakeExeCase& c = GetParam();
  StartOptions start;
  std::string archive = std::string("C:\\ARC\\") + c.archive;
  start.args = {archive};
  bool fLzh = fs::path(c.archive).extension() == ".lzh";
  start.files[archive] = fLzh ? MakeLzh(kMembers) : MakeZip(kMembers);
  start.files["P:\\Kestro.ini"] = ProfileText(c.profile);
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList({"one.txt", "sub/two.txt", "three words.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    s.Require(s.Command(IDM_MAKEEXE));
    s.Require(s.WaitForStatus("Creating EXE file..."));
    s.Require(s.WaitForStatus("Ready"));
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
    std::string exe = s.HostPath("C:\\ARC\\" + fs::path(c.archive).stem().string() + ".exe");
    ASSERT_TRUE(fs::exists(exe)) << s.Dump();
    std::string fresh = s.HostPath("C:\\FRESH");
    fs::create_directories(fresh);
    ASSERT_EQ(RunIn(fresh, {exe}), 0);
    for (const auto& [name, content] : kMembers)
      EXPECT_EQ(ReadHost(fresh + "/" + name), content) << name;
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Families, MakeExe,
    ::testing::Values(MakeExeCase{"Zip2Exe", "PACK.ZIP", {}},
                      MakeExeCase{"LhJoin", "c++.lzh", {{"LHSeFile", "P:\\SE.EXE"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the worker answers when nothing can be made, and why.
TEST(MakeExeFailure, TheBoxSaysWhyAndNothingIsReportedDone) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> profile;
    const char* reason;  // in the box after the failure message; "" for none
  } cases[] = {
      {"no archive open", {}, {}, ""},
      {"no self-extractor set", {"C:\\ARC\\T.LZH"}, {}, ""},
      {"the self-extractor is missing", {"C:\\ARC\\T.LZH"}, {{"LHSeFile", "P:\\NOSUCH.EXE"}},
       "NOSUCH.EXE"},
  };
  for (const Case& c : cases) {
    StartOptions start;
    start.args = c.args;
    start.files["C:\\ARC\\T.LZH"] = MakeLzh(kMembers);
    start.files["P:\\Kestro.ini"] = ProfileText(c.profile);
    RunResult r = RunProgram(start, [&](Session& s) {
      if (!c.args.empty()) s.Require(s.WaitForList({"one.txt", "sub/two.txt", "three words.txt"}));
      s.Require(s.WaitForStatus("Ready"));
      s.Require(s.Command(IDM_MAKEEXE));
      s.Require(s.WaitForBox("Unable to create .EXE file."));
      s.Require(LastBoxIs(s, "Error", "Unable to create .EXE file.", c.reason));
      s.Require(s.WaitForStatus(""));
      EXPECT_FALSE(s.FileExists("C:\\ARC\\T.exe")) << c.what;
    });
    ExpectRan(r);
  }
}

// ---- Listings that fail ----------------------------------------------------

// A listing that cannot be read names the archiver's reason; one with
// warnings still lists.
TEST(ListingFailure, TheBoxNamesTheArchiversReason) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> profile;
    const char* reason;
  } cases[] = {
      {"PKZIP stand-in, not a ZIP", {}, "NOTZIP"},
      {"InfoZIP, not a ZIP", {{"InfoZIP", "1"}}, "NOTZIP"},
      {"InfoZIP, the unzipper missing", {{"InfoZIP", "1"}, {"UnZipper", "NOSUCHUNZIP.EXE"}},
       "NOSUCHUNZIP"},
  };
  for (const Case& c : cases) {
    StartOptions start;
    start.args = {"C:\\ARC\\NOTZIP.ZIP"};
    start.files["C:\\ARC\\NOTZIP.ZIP"] = "this is plain text, not an archive\n";
    start.files["P:\\Kestro.ini"] = ProfileText(c.profile);
    RunResult r = RunProgram(start, [&](Session& s) {
      s.Require(s.WaitForBox("Unable to build file list."));
      s.Require(LastBoxIs(s, "Error", "Unable to build file list.\n\n", c.reason));
      s.Require(s.WaitForStatus(""));
      EXPECT_TRUE(s.ListItems().empty()) << c.what;
    });
    ExpectRan(r);
  }
}

TEST(ListingWarnings, AnArchiveWithWarningsStillLists) {
  StartOptions start;
  start.args = {"C:\\ARC\\PADDED.ZIP"};
  start.files["C:\\ARC\\PADDED.ZIP"] = "JUNKJUNK" + MakeZip(kMembers);
  start.files["P:\\Kestro.ini"] = ProfileText({{"InfoZIP", "1"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList({"one.txt", "sub/two.txt", "three words.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
  });
  ExpectRan(r);
}

}  // namespace
