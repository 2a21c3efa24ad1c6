// The Action commands Add, Delete, Extract and Make EXE, driven through the
// main window with the real archivers; what they leave is checked on disk
// with unzip, bsdtar and lhasa. An archiver that reports an error fails its
// operation, and the box shows what the archiver said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <map>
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


// ---- Helpers for the Action commands ---------------------------------------

// A host command's standard output.
std::string HostOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

std::string Quoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The members of an archive on disk as the host's own readers name them:
// unzip for ZIP, lhasa and bsdtar (which must agree) for LZH.
std::vector<std::string> MembersOnDisk(const std::string& host) {
  if (!fs::exists(host)) return {"(no archive)"};
  std::string lower = host;
  for (char& c : lower) c = (char)std::tolower((unsigned char)c);
  if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".zip") {
    std::string names = HostOutput("unzip -Z1 " + Quoted(host) + " 2>/dev/null");
    return names == "Empty zipfile.\n" ? std::vector<std::string>{} : Lines(names);
  }
  std::vector<std::string> tar = Lines(HostOutput("bsdtar -tf " + Quoted(host) + " 2>/dev/null"));
  std::string lhasa = HostOutput("lhasa l " + Quoted(host) + " 2>/dev/null");
  for (const std::string& name : tar)
    if (lhasa.find(name) == std::string::npos) return {"(lhasa does not list " + name + ")"};
  return tar;
}

// A member's bytes, through bsdtar (it reads both kinds).
std::string MemberOnDisk(const std::string& host, const std::string& member) {
  return HostOutput("bsdtar -xOf " + Quoted(host) + " " + Quoted(member) + " 2>/dev/null");
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}


// The worker's results as the main window received them, counted by code:
// a wait for the next one never mistakes an earlier "Ready" for it.
std::map<USHORT, int> resultsSeen;
PFNWP pfnClientBeforeCounting = nullptr;

MRESULT EXPENTRY CountResults(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT mr = pfnClientBeforeCounting(hwnd, msg, mp1, mp2);
  if (msg == UM_OPERATIONDONE) resultsSeen[SHORT1FROMMP(mp1)]++;
  return mr;
}

void CountResultsOf(Session& s) {
  HWND client = s.MainClient();
  s.Require(s.WaitUntil(
      [&] {
        resultsSeen.clear();
        pfnClientBeforeCounting = WinSubclassWindow(client, CountResults);
        return true;
      },
      "counting results"));
}

int Results(Session& s, USHORT usCode) {
  int n = 0;
  s.Require(s.WaitUntil([&] { n = resultsSeen[usCode]; return true; }, "reading results"));
  return n;
}

// Waits until the main window has had more than `before` results of usCode.
void WaitForResult(Session& s, USHORT usCode, int before) {
  s.Require(s.WaitUntil([&] { return resultsSeen[usCode] > before; },
                        "result " + std::to_string(usCode)));
}

// Runs an operation that the worker answers with usCode, and waits for that
// answer (an Add or Delete is then listed again: wait for that too).
template <typename Fn>
void AndWait(Session& s, USHORT usCode, Fn operation) {
  int before = Results(s, usCode);
  int listedBefore = Results(s, IDM_OPEN);
  operation();
  WaitForResult(s, usCode, before);
  if (usCode == IDM_ADD || usCode == IDM_DELETE) WaitForResult(s, IDM_OPEN, listedBefore);
}

// The list box holds these entries, in any order.
Check WaitForEntries(Session& s, const std::vector<std::string>& entries) {
  std::vector<std::string> want = Sorted(entries);
  Check check = s.WaitUntil([&] { return Sorted(s.ListItems()) == want; }, "the list's entries");
  if (!check) {
    check.what += ": the list holds";
    for (const std::string& item : s.ListItems()) check.what += " [" + item + "]";
    check.what += "\n" + s.Dump();
  }
  return check;
}

int IndexOf(Session& s, const std::string& entry) {
  std::vector<std::string> items = s.ListItems();
  for (size_t i = 0; i < items.size(); i++)
    if (items[i] == entry) return (int)i;
  return -1;
}

// Selects the entries by their texts.
void SelectEntries(Session& s, const std::vector<std::string>& entries) {
  std::vector<int> indexes;
  for (const std::string& entry : entries) {
    int i = IndexOf(s, entry);
    EXPECT_GE(i, 0) << entry;
    if (i >= 0) indexes.push_back(i);
  }
  s.Require(s.SelectItems(indexes));
}

struct AddChoice {
  std::string files;
  USHORT mode = 4;         // 4 add, 5 freshen, 6 update
  USHORT compression = 10; // 10 size, 11 speed
  bool move = false, collect = false, store = false;
};

void AddThroughDialog(Session& s, const AddChoice& add) {
  s.Require(s.Command(IDM_ADD));
  s.Require(s.WaitForDialog("Add Files to archive"));
  s.Require(s.SetField(3, add.files));
  s.Require(s.SetChecked(add.mode, true));
  s.Require(s.SetChecked(add.compression, true));
  s.Require(s.SetChecked(7, add.move));
  s.Require(s.SetChecked(8, add.collect));
  s.Require(s.SetChecked(9, add.store));
  s.Require(s.PressButton(DID_OK));
  s.Require(s.WaitForNoDialog());
}

// Delete: 4 the selected entries, 3 the typed specification, 6 the whole archive.
void DeleteThroughDialog(Session& s, USHORT choice, const std::string& typed = "") {
  s.Require(s.Command(IDM_DELETE));
  s.Require(s.WaitForDialog("Delete files from archive"));
  s.Require(s.SetChecked(choice, true));
  if (choice == 3) s.Require(s.SetField(5, typed));
  if (choice == 6) s.AnswerNextBox(MBID_YES);
  s.Require(s.PressButton(DID_OK));
  s.Require(s.WaitForNoDialog());
}

struct ExtractChoice {
  USHORT members = 6;  // 4 selected, 6 all, 3 typed
  std::string typed;
  std::string target;
  bool newer = false, restore = true;
  bool createTarget = false;  // answer Yes to the directory question
};

void ExtractThroughDialog(Session& s, const ExtractChoice& x) {
  s.Require(s.Command(IDM_EXTRACT));
  s.Require(s.WaitForDialog("Extract files from archive"));
  s.Require(s.SetChecked(x.members, true));
  if (x.members == 3) s.Require(s.SetField(5, x.typed));
  s.Require(s.SetField(7, x.target));
  s.Require(s.SetChecked(8, x.newer));
  s.Require(s.SetChecked(9, x.restore));
  if (x.createTarget) s.AnswerNextBox(MBID_YES);
  s.Require(s.PressButton(DID_OK));
  s.Require(s.WaitForNoDialog());
}

// The worker has answered an operation that ends with "Ready" and no relisting.
void WaitForReady(Session& s) { s.Require(s.WaitForStatus("Ready")); }

void NewArchive(Session& s, const std::string& path) {
  s.Require(s.Command(IDM_NEW));
  s.Require(s.WaitForDialog("New archive"));
  s.Require(s.SetField(9, path));
  s.Require(s.PressButton(DID_OK));
  s.Require(s.WaitForNoDialog());
}

std::vector<std::string> ErrorBoxes(Session& s) {
  std::vector<std::string> texts;
  for (const Box& box : s.Boxes())
    if (box.caption == "Error" || box.caption == "Warning") texts.push_back(box.text);
  return texts;
}


// ---- Every family, from a new archive to its whole-archive delete ----------

struct FamilyCase {
  const char* name;
  const char* archive;  // as typed into the New archive dialog
  std::vector<std::pair<std::string, std::string>> profile;
  // Names the archive stores for C:\IN\sub\three.txt with Collect and Store.
  const char* storedDeep;
};

class Family : public ::testing::TestWithParam<FamilyCase> {
 protected:
  StartOptions Start() const {
    StartOptions start;
    start.files["C:\\IN\\one.txt"] = "one\n";
    start.files["C:\\IN\\two.txt"] = "two\n";
    start.files["C:\\IN\\sub\\three.txt"] = "three\n";
    start.files["C:\\IN\\four.txt"] = "four, to be moved\n";
    start.folders.push_back("C:\\ARC");
    auto profile = GetParam().profile;
    profile.push_back({"CreateFolder", "0"});
    start.files["P:\\Kestro.ini"] = ProfileText(profile);
    return start;
  }
  std::string Archive(Session& s) const { return s.HostPath(GetParam().archive); }
};

// New, then Add in each mode with each option; Delete of selected entries,
// of a typed specification and of the whole archive; Extract of selected,
// all and typed members into a folder made on Yes.
TEST_P(Family, AddsDeletesAndExtractsAsTheDialogsSay) {
  const FamilyCase& c = GetParam();
  RunResult r = RunProgram(Start(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    NewArchive(s, c.archive);
    EXPECT_FALSE(fs::exists(Archive(s)));

    // The first Add makes the archive.
    AndWait(s, IDM_ADD, [&] { AddThroughDialog(s, {"C:\\IN\\one.txt C:\\IN\\two.txt"}); });
    s.Require(WaitForEntries(s, {"one.txt", "two.txt"}));
    EXPECT_EQ(MembersOnDisk(Archive(s)), (std::vector<std::string>{"one.txt", "two.txt"}));

    // Freshen with Speed: only what the archive holds, and only when newer.
    s.Require(s.WriteFile("C:\\IN\\one.txt", "one, changed\n"));
    fs::last_write_time(s.HostPath("C:\\IN\\one.txt"),
                        fs::last_write_time(s.HostPath("C:\\IN\\one.txt")) + std::chrono::hours(1));
    AddChoice freshen{"C:\\IN\\one.txt C:\\IN\\two.txt C:\\IN\\four.txt", 5, 11};
    AndWait(s, IDM_ADD, [&] { AddThroughDialog(s, freshen); });
    // LH's one switch for both modes adds what the archive lacks too.
    if (std::string(c.name) == "Lh")
      s.Require(WaitForEntries(s, {"one.txt", "two.txt", "four.txt"}));
    else
      s.Require(WaitForEntries(s, {"one.txt", "two.txt"}));
    EXPECT_EQ(MemberOnDisk(Archive(s), "one.txt"), "one, changed\n");

    // Update with Collect and Store: the folder's file comes in with its path
    // (below its drive's root for ZIP; LH counts from the folder named).
    AndWait(s, IDM_ADD,
            [&] { AddThroughDialog(s, {"C:\\IN\\sub\\three.txt", 6, 10, false, true, true}); });
    std::vector<std::string> listed = {"one.txt", "two.txt", c.storedDeep};
    if (std::string(c.name) == "Lh") listed.push_back("four.txt");
    s.Require(WaitForEntries(s, listed));
    EXPECT_EQ(MemberOnDisk(Archive(s), c.storedDeep), "three\n");

    // Move: the source goes once the archive holds it.
    AndWait(s, IDM_ADD, [&] { AddThroughDialog(s, {"C:\\IN\\four.txt", 4, 10, true}); });
    s.Require(WaitForEntries(s, {"one.txt", "two.txt", c.storedDeep, "four.txt"}));
    EXPECT_EQ(MemberOnDisk(Archive(s), "four.txt"), "four, to be moved\n");
    EXPECT_FALSE(s.FileExists("C:\\IN\\four.txt"));

    // Extract of the selected entries into a folder made on Yes, flat.
    SelectEntries(s, {"one.txt", c.storedDeep});
    AndWait(s, IDM_EXTRACT, [&] { ExtractThroughDialog(s, {4, "", "C:\\OUT1", false, false, true}); });
    EXPECT_EQ(s.ReadFile("C:\\OUT1\\one.txt"), "one, changed\n");
    EXPECT_EQ(s.ReadFile("C:\\OUT1\\three.txt"), "three\n");
    EXPECT_FALSE(s.FileExists("C:\\OUT1\\two.txt"));
    EXPECT_TRUE(s.WaitForBox("Specified output directory not found. Create it?"));

    // Every member, with its folders.
    AndWait(s, IDM_EXTRACT, [&] { ExtractThroughDialog(s, {6, "", "C:\\OUT2", false, true, true}); });
    for (const char* name : {"one.txt", "two.txt", "four.txt"})
      EXPECT_TRUE(s.FileExists(std::string("C:\\OUT2\\") + name)) << name;
    std::string deep = c.storedDeep;
    std::replace(deep.begin(), deep.end(), '/', '\\');
    EXPECT_EQ(s.ReadFile("C:\\OUT2\\" + deep), "three\n");

    // Typed, newer only: a newer file on disk is kept.
    s.Require(s.WriteFile("C:\\OUT2\\two.txt", "mine, newer\n"));
    fs::last_write_time(s.HostPath("C:\\OUT2\\two.txt"),
                        fs::last_write_time(s.HostPath("C:\\OUT2\\two.txt")) + std::chrono::hours(2));
    s.Require(s.WriteFile("C:\\OUT2\\one.txt", "old"));
    fs::last_write_time(s.HostPath("C:\\OUT2\\one.txt"),
                        fs::last_write_time(s.HostPath("C:\\OUT2\\one.txt")) - std::chrono::hours(48));
    AndWait(s, IDM_EXTRACT,
            [&] { ExtractThroughDialog(s, {3, "one.txt two.txt", "C:\\OUT2", true, false}); });
    EXPECT_EQ(s.ReadFile("C:\\OUT2\\one.txt"), "one, changed\n");
    // LH has no newer-only switch: it overwrites.
    EXPECT_EQ(s.ReadFile("C:\\OUT2\\two.txt"),
              std::string(c.name) == "Lh" ? "two\n" : "mine, newer\n");

    // Delete of a selected entry, then of a typed specification.
    SelectEntries(s, {"two.txt"});
    AndWait(s, IDM_DELETE, [&] { DeleteThroughDialog(s, 4); });
    s.Require(WaitForEntries(s, {"one.txt", c.storedDeep, "four.txt"}));
    AndWait(s, IDM_DELETE, [&] { DeleteThroughDialog(s, 3, "four.txt"); });
    s.Require(WaitForEntries(s, {"one.txt", c.storedDeep}));
    EXPECT_EQ(MembersOnDisk(Archive(s)), Sorted({"one.txt", c.storedDeep}));

    // The whole archive: the file goes, the window closes.
    DeleteThroughDialog(s, 6);
    s.Require(s.WaitForTitle("Cratewise"));
    s.Require(WaitForEntries(s, {}));
    EXPECT_FALSE(fs::exists(Archive(s)));
    EXPECT_TRUE(ErrorBoxes(s).empty()) << s.Dump();
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Families, Family,
    ::testing::Values(FamilyCase{"Pkzip", "C:\\ARC\\TEST.ZIP", {}, "IN/sub/three.txt"},
                      FamilyCase{"InfoZip", "C:\\ARC\\TEST.ZIP", {{"InfoZIP", "1"}}, "IN/sub/three.txt"},
                      FamilyCase{"Lh", "C:\\ARC\\TEST.LZH", {}, "three.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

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
