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
#include <cstring>
#include <optional>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "doszip.h"
#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"
#include "vdm.h"

using namespace os2p::testing;
using kestro_test::ExpectRan;
using kestro_test::InfoOf;
using kestro_test::OnProgramThread;
using kestro_test::MakeArchiveNamed;
using kestro_test::MakeLzh;
using kestro_test::MakeZip;
using kestro_test::ProfileText;
using kestro_test::RunIn;

namespace fs = std::filesystem;

namespace {


std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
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
  // lhasa shows a name beyond ASCII in a form of its own.
  for (const std::string& name : tar) {
    bool fAscii = std::all_of(name.begin(), name.end(), [](char ch) { return (unsigned char)ch < 0x80; });
    if (fAscii && lhasa.find(name) == std::string::npos) return {"(lhasa does not list " + name + ")"};
  }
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


// ---- Names that must reach the archiver whole and literal ------------------

struct NamesCase {
  const char* name;
  const char* archive;
  std::vector<std::pair<std::string, std::string>> profile;
  std::vector<std::string> names;
};

class SelectedNames : public ::testing::TestWithParam<NamesCase> {};

std::vector<std::string> FilesIn(const std::string& hostDir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(hostDir, ec))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), hostDir).string());
  return Sorted(names);
}

// Each selected entry is extracted alone, then deleted alone: a name with a
// blank is not two names, "-" is no option, "[x].txt" and "a*b.txt" are no
// patterns ("ab.txt" beside them stays), a name beyond ASCII is itself.
TEST_P(SelectedNames, EachIsExtractedAndDeletedAlone) {
  const NamesCase& c = GetParam();
  std::vector<std::pair<std::string, std::string>> members;
  bool fLzh = fs::path(c.archive).extension() == ".LZH";
  // zip reads a bare "-" as its standard input; "./-" is stored as "-".
  for (const std::string& name : c.names)
    members.push_back({!fLzh && name == "-" ? "./-" : name, "content of " + name + "\n"});
  StartOptions start;
  start.args = {c.archive};
  start.files[c.archive] = MakeArchiveNamed(c.archive, members);
  auto profile = c.profile;
  profile.push_back({"CreateFolder", "0"});
  start.files["P:\\Kestro.ini"] = ProfileText(profile);
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, c.names));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    int i = 0;
    for (const std::string& name : c.names) {
      std::string target = "C:\\X" + std::to_string(i++);
      SelectEntries(s, {name});
      AndWait(s, IDM_EXTRACT, [&] { ExtractThroughDialog(s, {4, "", target, false, false, true}); });
      EXPECT_EQ(FilesIn(s.HostPath(target)), (std::vector<std::string>{name})) << name;
      EXPECT_EQ(ReadHost(s.HostPath(target) + "/" + name), "content of " + name + "\n") << name;
    }
    std::vector<std::string> left = c.names;
    for (const std::string& name : c.names) {
      SelectEntries(s, {name});
      AndWait(s, IDM_DELETE, [&] { DeleteThroughDialog(s, 4); });
      left.erase(std::find(left.begin(), left.end(), name));
      s.Require(WaitForEntries(s, left));
      EXPECT_EQ(MembersOnDisk(s.HostPath(c.archive)), Sorted(left)) << "after deleting " << name;
    }
    EXPECT_TRUE(ErrorBoxes(s).empty()) << s.Dump();
  });
  ExpectRan(r);
}

const std::vector<std::string> kHardNames = {"my notes.txt", "-", "[x].txt", "a*b.txt", "ab.txt",
                                             "caf\xc3\xa9.txt"};
// LH has no way to write a "*" literally (see the refusal below).
const std::vector<std::string> kHardLhNames = {"my notes.txt", "-", "[x].txt", "ab.txt",
                                               "caf\xc3\xa9.txt"};

INSTANTIATE_TEST_SUITE_P(
    Families, SelectedNames,
    ::testing::Values(NamesCase{"Pkzip", "C:\\ARC\\NAMES.ZIP", {}, kHardNames},
                      NamesCase{"InfoZip", "C:\\ARC\\NAMES.ZIP", {{"InfoZIP", "1"}}, kHardNames},
                      NamesCase{"Lh", "C:\\ARC\\NAMES.LZH", {}, kHardLhNames}),
    [](const auto& info) { return std::string(info.param.name); });

// Members whose stored names UNZIP shows converted: names in a DOS code page
// (two that differ in one byte side by side, two that UNZIP shows the same,
// one with a line-drawing character it shows as "-"), and a third-party archive whose names carry Unicode fields. Each
// one selected is extracted alone under the name listed and deleted alone;
// the name listed for two members is refused with a box, and both stay.
TEST(ConvertedNames, EachIsExtractedAndDeletedAloneAndANameListedTwiceIsRefused) {
  struct Case {
    const char* archive;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> listed;  // (name, content) once listed
    std::string twice;
  };
  const std::vector<Case> cases = {
      {"C:\\ARC\\DOS.ZIP",
       kestro_test::MakeDosZip({{"a\x94.txt", "o umlaut\n"}, {"a\x84.txt", "a umlaut\n"},
                                {"b\x94 [x].txt", "blank\n"}, {"x\xb0.txt", "shade\n"},
                                {"x\xb1.txt", "more shade\n"}, {"plain.txt", "plain\n"},
                                {"line\xc4.txt", "a line\n"}}),
       {{"a\xf6.txt", "o umlaut\n"}, {"a\xe4.txt", "a umlaut\n"}, {"b\xf6 [x].txt", "blank\n"},
        {"plain.txt", "plain\n"}, {"line-.txt", "a line\n"}},
       "x\xa6.txt"},
      {"C:\\ARC\\UNICODE.ZIP", ReadHost(std::string(OS2_TESTDATA_DIR) + "/zip/7075_utf8_paths.zip"),
       {{"File 2 - \xf6.txt", ""}, {"File 3 - \xe4.txt", ""}, {"File 4 - \xc3\xa5.txt", ""},
        {"File 1.txt", ""}},
       ""},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.archive;
    StartOptions start;
    start.args = {c.archive};
    start.files[c.archive] = c.bytes;
    start.files["P:\\Kestro.ini"] = ProfileText({{"InfoZIP", "1"}, {"CreateFolder", "0"}});
    RunResult r = RunProgram(start, [&](Session& s) {
      std::vector<std::string> left;
      for (const auto& [name, content] : c.listed) left.push_back(name);
      if (!c.twice.empty()) left.insert(left.end(), 2, c.twice);
      s.Require(WaitForEntries(s, left));
      s.Require(s.WaitForStatus("Ready"));
      CountResultsOf(s);
      int i = 0;
      for (const auto& [name, content] : c.listed) {
        std::string target = "C:\\X" + std::to_string(i++);
        SelectEntries(s, {name});
        AndWait(s, IDM_EXTRACT, [&] { ExtractThroughDialog(s, {4, "", target, false, false, true}); });
        EXPECT_EQ(FilesIn(s.HostPath(target)), (std::vector<std::string>{name})) << name;
        if (!content.empty()) EXPECT_EQ(ReadHost(s.HostPath(target) + "/" + name), content);
        SelectEntries(s, {name});
        AndWait(s, IDM_DELETE, [&] { DeleteThroughDialog(s, 4); });
        left.erase(std::find(left.begin(), left.end(), name));
        s.Require(WaitForEntries(s, left));
        EXPECT_EQ(MembersOnDisk(s.HostPath(c.archive)), Sorted(left)) << "after deleting " << name;
      }
      // UNZIP warns of the third-party archive's bad Unicode fields.
      for (const Box& box : s.Boxes()) EXPECT_NE(box.caption, "Error") << box.text;
      if (c.twice.empty()) return;
      SelectEntries(s, {c.twice});
      DeleteThroughDialog(s, 4);
      s.Require(s.WaitForBox("another member is listed by the same name"));
      s.Require(s.WaitForBox("Unable to delete the specified files."));
      EXPECT_EQ(Results(s, IDM_DELETE), (int)c.listed.size()) << "no delete reported done";
      EXPECT_EQ(MembersOnDisk(s.HostPath(c.archive)), Sorted(left));
    });
    ExpectRan(r);
  }
}

// A name the family cannot write literally is refused with a box naming it;
// when that leaves nothing, nothing runs (an empty extract list would mean
// every member).
TEST(SelectedNames, RefusedNamesAreLeftOutAndAnEmptyListRunsNothing) {
  StartOptions start;
  start.args = {"C:\\ARC\\DASH.ZIP"};
  start.files["C:\\ARC\\DASH.ZIP"] = MakeZip({{"--", "dashes\n"}, {"ok.txt", "ok\n"}});
  start.files["P:\\Kestro.ini"] = ProfileText({{"CreateFolder", "0"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"--", "ok.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    SelectEntries(s, {"--"});
    ExtractThroughDialog(s, {4, "", "C:\\X", false, false, true});
    s.Require(s.WaitForBox("cannot be handed to the archiver"));
    EXPECT_NE(s.Boxes().back().text.find("--\n"), std::string::npos) << s.Boxes().back().text;
    EXPECT_NE(s.Boxes().back().text.find("Nothing is done."), std::string::npos);
    EXPECT_TRUE(FilesIn(s.HostPath("C:\\X")).empty());
    EXPECT_EQ(Results(s, IDM_EXTRACT), 0);

    // With another name beside it, that one is extracted alone.
    SelectEntries(s, {"--", "ok.txt"});
    AndWait(s, IDM_EXTRACT, [&] { ExtractThroughDialog(s, {4, "", "C:\\X", false, false}); });
    EXPECT_NE(s.Boxes().back().text.find("They are left out."), std::string::npos);
    EXPECT_EQ(FilesIn(s.HostPath("C:\\X")), (std::vector<std::string>{"ok.txt"}));

    SelectEntries(s, {"--"});
    s.ForgetBoxes();
    DeleteThroughDialog(s, 4);
    s.Require(s.WaitForBox("cannot be handed to the archiver"));
    EXPECT_EQ(Results(s, IDM_DELETE), 0);
    EXPECT_EQ(MembersOnDisk(s.HostPath("C:\\ARC\\DASH.ZIP")),
              (std::vector<std::string>{"--", "ok.txt"}));
  });
  ExpectRan(r);
}

// A member with a double quote in its name (made on Unix) is refused for
// Extract, Delete and View in every family: a quote in the archiver's words
// groups and vanishes, so the name would reach the archiver as its
// neighbours "say hi.txt", "ab" or "a". Nothing runs and nothing else is
// touched.
TEST(QuotedNames, AMemberWithADoubleQuoteIsRefusedAndNoOtherIsTouched) {
  struct Case {
    const char* family;
    const char* archive;
    std::vector<std::pair<std::string, std::string>> profile;
  };
  const std::vector<Case> cases = {{"Pkzip", "C:\\ARC\\Q.ZIP", {}},
                                   {"InfoZip", "C:\\ARC\\Q.ZIP", {{"InfoZIP", "1"}}},
                                   {"Lh", "C:\\ARC\\Q.LZH", {}}};
  const std::vector<std::string> quoted = {"say \"hi\".txt", "a\"b"};
  const std::vector<std::string> all =
      Sorted({"say \"hi\".txt", "a\"b", "say hi.txt", "ab", "a"});
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> members;
    for (const std::string& name : all) members.push_back({name, "content of " + name + "\n"});
    StartOptions start;
    start.args = {c.archive};
    start.files[c.archive] = MakeArchiveNamed(c.archive, members);
    auto profile = c.profile;
    profile.push_back({"CreateFolder", "0"});
    profile.push_back({"ExtractDir", "C:\\VIEW"});
    start.files["P:\\Kestro.ini"] = ProfileText(profile);
    start.folders = {"C:\\VIEW"};
    RunResult r = RunProgram(start, [&](Session& s) {
      s.Require(WaitForEntries(s, all));
      s.Require(s.WaitForStatus("Ready"));
      CountResultsOf(s);
      for (const std::string& name : quoted) {
        s.ForgetBoxes();
        SelectEntries(s, {name});
        ExtractThroughDialog(s, {4, "", "C:\\X", false, false, true});
        s.Require(s.WaitForBox("cannot be handed to the archiver"));
        EXPECT_NE(s.Boxes().back().text.find(name + "\n"), std::string::npos)
            << c.family << ": " << s.Boxes().back().text;
        EXPECT_TRUE(FilesIn(s.HostPath("C:\\X")).empty()) << c.family << ": " << name;
        s.ForgetBoxes();
        SelectEntries(s, {name});
        DeleteThroughDialog(s, 4);
        s.Require(s.WaitForBox("cannot be handed to the archiver"));
        EXPECT_EQ(MembersOnDisk(s.HostPath(c.archive)), all) << c.family << ": " << name;
        s.ForgetBoxes();
        SelectEntries(s, {name});
        s.Require(s.Command(IDM_VIEW));
        s.Require(s.WaitForBox("A name holding a double quote cannot be handed to the archiver:"));
        EXPECT_NE(s.Boxes().back().text.find(name), std::string::npos) << s.Boxes().back().text;
        EXPECT_TRUE(FilesIn(s.HostPath("C:\\VIEW")).empty()) << c.family << ": " << name;
      }
      EXPECT_EQ(Results(s, IDM_EXTRACT), 0) << c.family;
      EXPECT_EQ(Results(s, IDM_DELETE), 0) << c.family;
    });
    ExpectRan(r);
  }
}

// "Select..." with a host file whose name holds a double quote: the field
// would read it as another name (with Move, that file would go). It is
// refused with a box naming it, and the field keeps what it had.
TEST(QuotedNames, AChosenFileWithADoubleQuoteIsRefusedAndTheFieldKept) {
  for (const char* archive : {"C:\\ARC\\A.ZIP", "C:\\ARC\\A.LZH"}) {
    StartOptions start;
    start.args = {archive};
    start.files[archive] = MakeArchiveNamed(archive, {{"one.txt", "one\n"}});
    for (const char* name : {"say \"hi\".txt", "a\"b", "say hi.txt", "ab", "a"})
      start.files[std::string("C:\\IN\\") + name] = name;
    start.files["P:\\Kestro.ini"] = ProfileText({{"CreateFolder", "0"}});
    RunResult r = RunProgram(start, [&](Session& s) {
      s.Require(WaitForEntries(s, {"one.txt"}));
      s.Require(s.WaitForStatus("Ready"));
      for (const char* name : {"C:\\IN\\say \"hi\".txt", "C:\\IN\\a\"b"}) {
        s.ForgetBoxes();
        s.Require(s.Command(IDM_ADD));
        s.Require(s.WaitForDialog("Add Files to archive"));
        s.Require(s.SetField(3, "C:\\IN\\a"));
        s.AnswerNextFileDialog(std::string(name));
        s.Require(s.PressButton(12));
        s.Require(s.WaitForBox("A name holding a double quote cannot be handed to the archiver:"));
        EXPECT_NE(s.Boxes().back().text.find(name), std::string::npos) << s.Boxes().back().text;
        EXPECT_EQ(s.DialogField(3), "C:\\IN\\a") << archive << ": " << name;
        s.Require(s.PressButton(DID_CANCEL));
        s.Require(s.WaitForNoDialog());
      }
      EXPECT_EQ(FilesIn(s.HostPath("C:\\IN")),
                Sorted({"say \"hi\".txt", "a\"b", "say hi.txt", "ab", "a"}));
      EXPECT_EQ(MembersOnDisk(s.HostPath(archive)), (std::vector<std::string>{"one.txt"}));
    });
    ExpectRan(r);
  }
}

// ---- Failures the user is told about ---------------------------------------

// One archiver family on one archive: the test's name, the archive, the
// profile keys that choose the family.
struct ArchiverCase {
  const char* name;
  const char* archive;
  std::vector<std::pair<std::string, std::string>> profile;
};

using FailureCase = ArchiverCase;

class ArchiverFailure : public ::testing::TestWithParam<FailureCase> {};

// Adding a name that is not there, extracting where nothing can be written,
// deleting a name the archive lacks: each says why, empties the status and
// reports nothing done; the archive stays as it was.
TEST_P(ArchiverFailure, EachSaysWhyAndNothingIsDone) {
  const FailureCase& c = GetParam();
  StartOptions start;
  start.args = {c.archive};
  start.files[c.archive] = MakeArchiveNamed(c.archive, kMembers);
  start.files["C:\\BLOCK"] = "a file, where the extraction wants a folder\n";
  auto profile = c.profile;
  profile.push_back({"CreateFolder", "0"});
  start.files["P:\\Kestro.ini"] = ProfileText(profile);
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"one.txt", "sub/two.txt", "three words.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    std::string before = ReadHost(s.HostPath(c.archive));

    AddThroughDialog(s, {"C:\\IN\\MISSING.TXT"});
    s.Require(s.WaitForBox("Unable to add the specified files."));
    s.Require(LastBoxIs(s, "Error", "Unable to add the specified files.\n\n", ""));
    s.Require(s.WaitForStatus(""));

    ExtractThroughDialog(s, {6, "", "C:\\BLOCK"});
    s.Require(s.WaitForBox("Unable to extract the specified files."));
    s.Require(LastBoxIs(s, "Error", "Unable to extract the specified files.\n\n", ""));

    DeleteThroughDialog(s, 3, "NOTHERE.TXT");
    s.Require(s.WaitForBox("Unable to delete the specified files."));
    s.Require(LastBoxIs(s, "Error", "Unable to delete the specified files.\n\n", "NOTHERE"));
    s.Require(s.WaitForStatus(""));

    EXPECT_EQ(Results(s, IDM_ADD) + Results(s, IDM_EXTRACT) + Results(s, IDM_DELETE), 0);
    EXPECT_EQ(ReadHost(s.HostPath(c.archive)), before);
    for (const Box& box : s.Boxes()) {
      if (box.caption != "Error") continue;
      // Each names the archiver's reason: more than the failure line alone.
      EXPECT_NE(box.text.find("\n\n"), std::string::npos) << box.text;
      EXPECT_EQ(box.style, ULONG(MB_OK | MB_ERROR | MB_MOVEABLE));
      EXPECT_EQ(box.owner, HWND_DESKTOP);
    }
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ArchiverFailure,
    ::testing::Values(FailureCase{"Pkzip", "C:\\ARC\\F.ZIP", {}},
                      FailureCase{"InfoZip", "C:\\ARC\\F.ZIP", {{"InfoZIP", "1"}}},
                      FailureCase{"Lh", "C:\\ARC\\F.LZH", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A DOS archiver that fails, run through Vornix in a DOS session: the box
// names the operation and shows the archiver's own lines, the status is
// emptied and nothing is reported done. DOSFAIL lists two members and
// refuses every other command with exit code 4.
TEST(ArchiverFailure, ADosArchiverThatFailsIsShownWithItsOwnLines) {
  std::string why;
  if (!os2p::dos::VdmAvailable(why)) GTEST_SKIP() << why;
  StartOptions start;
  start.args = {"C:\\ARC\\LOCKED.ZIP"};
  start.files["C:\\ARC\\LOCKED.ZIP"] = MakeZip({{"README.TXT", "read me\n"}});
  start.files["C:\\TOOLS\\DOSFAIL.COM"] = ReadHost(DOS_TEST_PROGRAMS "/DOSFAIL.COM");
  start.files["P:\\Kestro.ini"] = ProfileText(
      {{"Zipper", "C:\\TOOLS\\DOSFAIL.COM"}, {"UnZipper", "C:\\TOOLS\\DOSFAIL.COM"},
       {"CreateFolder", "0"}});
  start.folders = {"C:\\OUT"};
  start.deadline = std::chrono::seconds(60);
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"README.TXT", "SRC/MAIN.C"}));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    const std::string locked = "DOSFAIL error 4: the archive is locked; nothing was changed";

    DeleteThroughDialog(s, 3, "README.TXT");
    s.Require(s.WaitForBox("Unable to delete the specified files."));
    s.Require(LastBoxIs(s, "Error", "Unable to delete the specified files.\n\n", locked));
    EXPECT_NE(s.Boxes().back().text.find("DOSFAIL was asked: -d c:\\arc\\locked.zip README.TXT"),
              std::string::npos)
        << s.Boxes().back().text;
    s.Require(s.WaitForStatus(""));

    ExtractThroughDialog(s, {6, "", "C:\\OUT"});
    s.Require(s.WaitForBox("Unable to extract the specified files."));
    s.Require(LastBoxIs(s, "Error", "Unable to extract the specified files.\n\n", locked));
    s.Require(s.WaitForStatus(""));

    EXPECT_EQ(Results(s, IDM_DELETE) + Results(s, IDM_EXTRACT), 0);
    EXPECT_EQ(MembersOnDisk(s.HostPath("C:\\ARC\\LOCKED.ZIP")),
              (std::vector<std::string>{"README.TXT"}));
    for (const Box& box : s.Boxes()) {
      if (box.caption != "Error") continue;
      EXPECT_EQ(box.text.find("exit code"), std::string::npos)
          << "the archiver's own lines, not its exit code: " << box.text;
    }
  });
  ExpectRan(r);
}

// What InfoZIP calls warnings only: the files are out, the warning is shown
// as a warning, and the extraction counts as done.
TEST(ArchiverWarning, InfoZipWarningsInAWarningBox) {
  StartOptions start;
  start.args = {"C:\\ARC\\PADDED.ZIP"};
  start.files["C:\\ARC\\PADDED.ZIP"] = "JUNKJUNK" + MakeZip(kMembers);
  start.files["P:\\Kestro.ini"] = ProfileText({{"InfoZIP", "1"}, {"CreateFolder", "0"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"one.txt", "sub/two.txt", "three words.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    AndWait(s, IDM_EXTRACT, [&] { ExtractThroughDialog(s, {6, "", "C:\\OUT", false, true, true}); });
    s.Require(s.WaitForBox("extra bytes"));
    const Box box = s.Boxes().back();
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.style, ULONG(MB_OK | MB_WARNING | MB_MOVEABLE));
    EXPECT_EQ(s.ReadFile("C:\\OUT\\sub\\two.txt"), "two, in a folder\n");
    s.Require(s.WaitForStatus("Ready"));
  });
  ExpectRan(r);
}


// ---- The dialogs as a user finds them --------------------------------------



Check WaitForField(Session& s, USHORT id, const std::string& text) {
  return s.WaitUntil([&] { return s.DialogField(id) == text; }, "field " + std::to_string(id) + " " + text);
}

void ExpectChecks(Session& s, const std::vector<std::pair<USHORT, bool>>& checks, const char* what) {
  for (auto [id, on] : checks) EXPECT_EQ(s.ButtonChecked(id), on) << what << ": button " << id;
}

bool Enabled(Session& s, USHORT id) {
  bool fEnabled = false;
  HWND dialog = s.ActiveDialog();
  OnProgramThread(s, [&] { fEnabled = WinIsWindowEnabled(WinWindowFromID(dialog, id)); });
  return fEnabled;
}

// The Add dialog from the menu and from a drop, "No files specified.", and
// two Adds in a row, the second starting from the defaults.
TEST(AddDialog, OpensWithTheDefaultsEveryTime) {
  StartOptions start;
  start.args = {"C:\\ARC\\A.ZIP"};
  start.files["C:\\ARC\\A.ZIP"] = MakeZip(kMembers);
  start.files["C:\\IN\\new.txt"] = "new\n";
  start.files["P:\\Kestro.ini"] = ProfileText({{"CreateFolder", "0"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"one.txt", "sub/two.txt", "three words.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    const std::vector<std::pair<USHORT, bool>> menuDefaults = {
        {4, true}, {5, false}, {6, false}, {7, false}, {8, false}, {9, true}, {10, true}, {11, false}};

    s.Require(s.Command(IDM_ADD));
    s.Require(s.WaitForDialog("Add Files to archive"));
    EXPECT_EQ(s.DialogField(3), "");
    ExpectChecks(s, menuDefaults, "from the menu");
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForBox("No files specified."));
    EXPECT_EQ(s.Boxes().back().caption, "Error");
    s.Require(s.WaitForDialog("Add Files to archive"));
    // The field takes 1024 characters.
    s.Require(s.SetField(3, std::string(1100, 'n')));
    EXPECT_EQ(s.DialogField(3).size(), 1024u);

    // Every choice away from its default, then OK.
    AddChoice odd{"C:\\IN\\new.txt", 6, 11, false, true, false};
    s.Require(s.SetField(3, odd.files));
    s.Require(s.SetChecked(6, true));
    s.Require(s.SetChecked(11, true));
    s.Require(s.SetChecked(8, true));
    s.Require(s.SetChecked(9, false));
    int listed = Results(s, IDM_OPEN);
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForNoDialog());
    WaitForResult(s, IDM_OPEN, listed);
    PMAININFO pInfo = InfoOf(s);
    OnProgramThread(s, [&] {
      EXPECT_EQ(pInfo->ulAddMode, 2u);
      EXPECT_EQ(pInfo->ulCompression, 1u);
      EXPECT_TRUE(pInfo->fCollect);
      EXPECT_FALSE(pInfo->fStorePaths);
      EXPECT_FALSE(pInfo->fMoveFiles);
    });

    // The second starts from the defaults again; Cancel writes nothing.
    s.Require(s.Command(IDM_ADD));
    s.Require(s.WaitForDialog("Add Files to archive"));
    EXPECT_EQ(s.DialogField(3), "");
    ExpectChecks(s, menuDefaults, "the second Add");
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
    OnProgramThread(s, [&] { EXPECT_EQ(pInfo->ulAddMode, 2u); });

    // From a drop: its own title, the dropped names, "S~tore " off; the
    // dropped text is released whether or not the user confirms.
    for (const char* dropped : {"C:\\IN\\new.txt \"C:\\IN\\a b.txt\"", ""}) {
      HWND client = s.MainClient();
      OnProgramThread(s, [&] {
        pInfo->fDropped = TRUE;
        PSZ pszText = strdup(dropped);
        WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_ADD), MPFROMP(pszText));
      });
      s.Require(s.WaitForDialog("Add dropped files"));
      EXPECT_EQ(s.DialogField(3), dropped);
      ExpectChecks(s, {{4, true}, {9, false}, {10, true}, {7, false}, {8, false}}, "dropped");
      OnProgramThread(s, [&] { EXPECT_EQ(pInfo->Files, nullptr); });
      s.Require(s.PressButton(DID_CANCEL));
      s.Require(s.WaitForNoDialog());
      OnProgramThread(s, [&] { EXPECT_FALSE(pInfo->fDropped); });
    }
    // After a drop, the menu's Add is the ordinary one.
    s.Require(s.Command(IDM_ADD));
    s.Require(s.WaitForDialog("Add Files to archive"));
    ExpectChecks(s, menuDefaults, "after a drop");
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
  });
  ExpectRan(r);
}

// "Select..." puts one chosen file into the field, replacing what was
// typed; a path with a blank is written so that it stays one name.
TEST(AddDialog, SelectReplacesTheFieldWithOneName) {
  StartOptions start;
  start.args = {"C:\\ARC\\A.ZIP"};
  start.files["C:\\ARC\\A.ZIP"] = MakeZip(kMembers);
  start.files["C:\\IN\\plain.txt"] = "plain\n";
  start.files["C:\\IN\\with blank.txt"] = "blank\n";
  start.files["P:\\Kestro.ini"] = ProfileText({{"CreateFolder", "0"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"one.txt", "sub/two.txt", "three words.txt"}));
    CountResultsOf(s);
    s.Require(s.Command(IDM_ADD));
    s.Require(s.WaitForDialog("Add Files to archive"));
    s.Require(s.SetField(3, "typed *.txt"));
    s.AnswerNextFileDialog(std::nullopt);
    s.Require(s.PressButton(12));
    s.Require(s.WaitUntil([&] { return s.FileDialogs().size() == 1; }, "the file dialog"));
    EXPECT_EQ(s.DialogField(3), "typed *.txt");
    EXPECT_EQ(s.FileDialogs().back().title, "Select a file");
    EXPECT_EQ(s.FileDialogs().back().initial, "*.*");

    s.AnswerNextFileDialog("C:\\IN\\plain.txt");
    s.Require(s.PressButton(12));
    s.Require(WaitForField(s, 3, "C:\\IN\\plain.txt"));
    s.AnswerNextFileDialog("C:\\IN\\with blank.txt");
    s.Require(s.PressButton(12));
    s.Require(WaitForField(s, 3, "\"C:\\IN\\with blank.txt\""));
    s.Require(s.SetChecked(9, false));
    int added = Results(s, IDM_OPEN);
    s.Require(s.PressButton(DID_OK));
    WaitForResult(s, IDM_OPEN, added);
    s.Require(WaitForEntries(s, {"one.txt", "sub/two.txt", "three words.txt", "with blank.txt"}));
  });
  ExpectRan(r);
}

// The Delete dialog with and without a selection, "~Files:" empty, and
// "~Whole archive" answered No.
TEST(DeleteDialog, StartsFromTheSelectionAndAsksForTheWholeArchive) {
  StartOptions start;
  start.args = {"C:\\ARC\\A.ZIP"};
  start.files["C:\\ARC\\A.ZIP"] = MakeZip(kMembers);
  start.files["P:\\Kestro.ini"] = ProfileText({{"CreateFolder", "0"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"one.txt", "sub/two.txt", "three words.txt"}));
    PMAININFO pInfo = InfoOf(s);
    s.Require(s.Command(IDM_DELETE));
    s.Require(s.WaitForDialog("Delete files from archive"));
    EXPECT_FALSE(Enabled(s, 4));
    ExpectChecks(s, {{4, false}, {3, true}, {6, false}}, "no selection");
    HWND focus = 0, field = 0;
    HWND dialog = s.ActiveDialog();
    OnProgramThread(s, [&] {
      focus = WinQueryFocus(HWND_DESKTOP);
      field = WinWindowFromID(dialog, 5);
    });
    EXPECT_EQ(focus, field);
    // The field takes 255 characters.
    s.Require(s.SetField(5, std::string(300, 'p')));
    EXPECT_EQ(s.DialogField(5).size(), 255u);

    // "~Whole archive" and No: open, nothing written; then Cancel.
    s.Require(s.SetChecked(6, true));
    s.AnswerNextBox(MBID_NO);
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForBox("Are you sure you want to delete the whole archive?"));
    const Box question = s.Boxes().back();
    EXPECT_EQ(question.caption, "Delete Archive");
    EXPECT_EQ(question.style, ULONG(MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE));
    s.Require(s.WaitForDialog("Delete files from archive"));
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
    OnProgramThread(s, [&] { EXPECT_FALSE(pInfo->fDeleteArchive); });
    EXPECT_TRUE(fs::exists(s.HostPath("C:\\ARC\\A.ZIP")));

    // "~Files:" empty is taken as it is: an empty text.
    s.Require(s.Command(IDM_DELETE));
    s.Require(s.WaitForDialog("Delete files from archive"));
    s.Require(s.SetField(5, ""));
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForNoDialog());
    OnProgramThread(s, [&] { EXPECT_FALSE(pInfo->fDeleteSelected); });
    // An empty specification names no member: the archiver says so.
    s.Require(s.WaitForBox("Unable to delete the specified files."));

    // With a selection: "~Selected files" first, and no "No files selected.".
    s.Require(s.SelectItems({1}));
    s.Require(s.Command(IDM_DELETE));
    s.Require(s.WaitForDialog("Delete files from archive"));
    EXPECT_TRUE(Enabled(s, 4));
    ExpectChecks(s, {{4, true}, {3, false}, {6, false}}, "a selection");
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
  });
  ExpectRan(r);
}

// Extract: where it starts, the directory question declined, a directory
// that cannot be made, an empty target, a file as target, the 255-character
// fields.
TEST(ExtractDialog, TheTargetIsMadeOnlyOnYes) {
  StartOptions start;
  start.args = {"C:\\ARC\\A.ZIP"};
  start.files["C:\\ARC\\A.ZIP"] = MakeZip(kMembers);
  start.files["P:\\Kestro.ini"] = ProfileText({{"CreateFolder", "0"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"one.txt", "sub/two.txt", "three words.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    CHAR szCurrent[CCHMAXPATH] = "";
    OnProgramThread(s, [&] {
      ULONG ulDrive = 0, ulMap = 0, cb = sizeof(szCurrent);
      CHAR szDir[CCHMAXPATH] = "";
      DosQueryCurrentDisk(&ulDrive, &ulMap);
      DosQueryCurrentDir(ulDrive, (PBYTE)szDir, &cb);
      snprintf(szCurrent, sizeof(szCurrent), "%c:\\%s", (char)('A' + ulDrive - 1), szDir);
    });

    s.Require(s.Command(IDM_EXTRACT));
    s.Require(s.WaitForDialog("Extract files from archive"));
    EXPECT_FALSE(Enabled(s, 4));
    ExpectChecks(s, {{4, false}, {6, true}, {3, false}, {8, false}, {9, true}}, "no selection");
    EXPECT_EQ(s.DialogField(7), szCurrent);
    s.Require(s.SetField(5, std::string(300, 'f')));
    EXPECT_EQ(s.DialogField(5).size(), 255u);
    s.Require(s.SetField(7, std::string(300, 't')));
    EXPECT_EQ(s.DialogField(7).size(), 255u);

    struct Refusal {
      const char* target;
      ULONG answer;
      const char* error;  // "" when declining keeps the dialog open silently
    } refusals[] = {
        {"C:\\NEW", MBID_NO, ""},
        {"C:\\NO\\SUCH\\PARENT", MBID_YES, "Unable to create directory."},
        {"", MBID_YES, "Unable to create directory."},
    };
    for (const Refusal& refusal : refusals) {
      s.ForgetBoxes();
      s.Require(s.SetField(7, refusal.target));
      s.AnswerNextBox(refusal.answer);
      s.Require(s.PressButton(DID_OK));
      s.Require(s.WaitForBox("Specified output directory not found. Create it?"));
      EXPECT_EQ(s.Boxes()[0].caption, "Directory not found") << refusal.target;
      if (*refusal.error) s.Require(s.WaitForBox(refusal.error));
      s.Require(s.WaitForDialog("Extract files from archive"));
      EXPECT_EQ(s.DialogField(7), refusal.target);
    }
    EXPECT_FALSE(s.FileExists("C:\\NEW"));
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
    EXPECT_EQ(Results(s, IDM_EXTRACT), 0);

    // With a selection, "~Selected files" first; with nothing selected when
    // the command asks for the selection: "No files selected.".
    s.Require(s.SelectItems({0}));
    s.Require(s.Command(IDM_EXTRACT));
    s.Require(s.WaitForDialog("Extract files from archive"));
    ExpectChecks(s, {{4, true}, {6, false}}, "a selection");
    s.Require(s.SetField(7, "C:\\OUT"));
    s.AnswerNextBox(MBID_YES);
    HWND list = 0;
    PMAININFO pInfo = InfoOf(s);
    OnProgramThread(s, [&] { list = pInfo->hWndList; });
    OnProgramThread(s, [&] { WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(FALSE)); });
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForBox("No files selected."));
    EXPECT_EQ(Results(s, IDM_EXTRACT), 0);
  });
  ExpectRan(r);
}

// Delete with "~Selected files" and then nothing selected: said, nothing
// posted; "~Whole archive" when the file cannot be deleted.
TEST(DeleteCommand, NothingSelectedAndAnArchiveThatCannotBeDeleted) {
  StartOptions start;
  start.args = {"C:\\ARC\\A.ZIP"};
  start.files["C:\\ARC\\A.ZIP"] = MakeZip(kMembers);
  start.files["P:\\Kestro.ini"] = ProfileText({{"CreateFolder", "0"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForEntries(s, {"one.txt", "sub/two.txt", "three words.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    PMAININFO pInfo = InfoOf(s);
    s.Require(s.SelectItems({2}));
    s.Require(s.Command(IDM_DELETE));
    s.Require(s.WaitForDialog("Delete files from archive"));
    HWND list = 0;
    OnProgramThread(s, [&] { list = pInfo->hWndList; });
    OnProgramThread(s, [&] { WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(FALSE)); });
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForBox("No files selected."));
    EXPECT_EQ(Results(s, IDM_DELETE), 0);

    // The archive is gone from under the window: the delete says so.
    fs::remove(s.HostPath("C:\\ARC\\A.ZIP"));
    s.ForgetBoxes();
    s.Require(s.Command(IDM_DELETE));
    s.Require(s.WaitForDialog("Delete files from archive"));
    s.Require(s.SetChecked(6, true));
    s.AnswerNextBox(MBID_YES);
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForBox("Unable to delete c:\\arc\\a.zip."));
    OnProgramThread(s, [&] { EXPECT_FALSE(pInfo->fDeleteArchive); });
    EXPECT_EQ(Results(s, IDM_DELETE), 0);
    EXPECT_EQ(s.Title(), "Cratewise [c:\\arc\\a.zip]");
  });
  ExpectRan(r);
}

// A selection too long for one command line runs nothing, and the box says
// what to do instead.
TEST(ExtractCommand, ASelectionTooLongForACommandLineRunsNothing) {
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 0; i < 1400; i++) {
    char szName[64];
    snprintf(szName, sizeof szName, "member-with-a-long-name-%04d.txt", i);
    members.push_back({szName, "x"});
  }
  StartOptions start;
  start.args = {"C:\\ARC\\MANY.ZIP"};
  start.files["C:\\ARC\\MANY.ZIP"] = MakeZip(members);
  start.files["P:\\Kestro.ini"] = ProfileText({{"CreateFolder", "0"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitUntil([&] { return s.ListItems().size() == members.size(); }, "the listing"));
    s.Require(s.WaitForStatus("Ready"));
    CountResultsOf(s);
    std::vector<int> all;
    for (int i = 0; i < (int)members.size(); i++) all.push_back(i);
    s.Require(s.SelectItems(all));
    ExtractThroughDialog(s, {4, "", "C:\\OUT", false, false, true});
    s.Require(s.WaitForBox("too long"));
    s.Require(s.WaitForBox("Unable to extract the specified files."));
    bool fSaysWhatToDo = false;
    for (const Box& box : s.Boxes())
      fSaysWhatToDo |= box.text.find("too long") != std::string::npos &&
                       box.text.find("extract all members or type a file specification") !=
                           std::string::npos;
    EXPECT_TRUE(fSaysWhatToDo) << s.Dump();
    EXPECT_TRUE(FilesIn(s.HostPath("C:\\OUT")).empty());
    EXPECT_EQ(Results(s, IDM_EXTRACT), 0);
  });
  ExpectRan(r);
}

// ---- Lists longer than one command line (InfoZIP) -------------------------

// Thousands of files from a typed pattern, and thousands of selected members,
// reach ZIP through a list of names it reads (-@): each name is the one
// file or member it spells, wildcard characters and brackets included, and
// no list file is left behind. UNZIP has no such list: an extraction of
// as many selected members keeps the "too long" box.
const std::vector<std::string> kHardListNames = {
    "my notes.txt", "-dash.txt", "[x].txt", "a*b.txt", "q?.txt", "it's.txt",
    "caf\xc3\xa9.txt"};
// What the hard names would also name as patterns, or as options.
const std::vector<std::string> kDecoys = {"x.txt", "ab.txt", "qq.txt"};

std::vector<std::string> ManyNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; i++) {
    char szName[64];
    snprintf(szName, sizeof szName, "a-file-with-a-longer-name-number-%04d.txt", i);
    names.push_back(szName);
  }
  return names;
}

TEST(LongLists, InfoZipAddsAndDeletesThousandsOfNamesThroughAList) {
  std::vector<std::string> names = ManyNames(1200);
  names.insert(names.end(), kHardListNames.begin(), kHardListNames.end());
  std::vector<std::string> all = names;
  all.insert(all.end(), kDecoys.begin(), kDecoys.end());
  StartOptions start;
  for (const std::string& name : all) start.files["C:\\BIG\\" + name] = "content of " + name;
  start.folders.push_back("C:\\ARC");
  start.files["P:\\Kestro.ini"] = ProfileText({{"InfoZIP", "1"}, {"CreateFolder", "0"}});
  start.deadline = std::chrono::milliseconds(30000);
  RunResult r = RunProgram(start, [&](Session& s) {
    CountResultsOf(s);
    NewArchive(s, "C:\\ARC\\BIG.ZIP");
    s.Require(s.WaitForStatus("Ready"));
    // Moved, without paths: from the drive's root, as the list names them.
    AndWait(s, IDM_ADD, [&] { AddThroughDialog(s, {"C:\\BIG\\*", 4, 11, true, false, false}); });
    std::string archive = s.HostPath("C:\\ARC\\BIG.ZIP");
    EXPECT_EQ(MembersOnDisk(archive), Sorted(all));
    // bsdtar takes a name for a pattern (its wildcards go in brackets), and
    // a leading "-" for an option.
    for (const std::string& name : kHardListNames) {
      if (name[0] == '-') continue;
      std::string pattern;
      for (char ch : name) pattern += std::strchr("*?[", ch) ? std::string("[") + ch + "]" : std::string(1, ch);
      EXPECT_EQ(MemberOnDisk(archive, pattern), "content of " + name) << name;
    }
    EXPECT_TRUE(FilesIn(s.HostPath("C:\\BIG")).empty()) << "moved files left";
    s.Require(WaitForEntries(s, all));

    // Every member but the decoys, selected: the decoys alone stay.
    std::vector<int> selected;
    std::vector<std::string> items = s.ListItems();
    for (size_t i = 0; i < items.size(); i++)
      if (std::find(kDecoys.begin(), kDecoys.end(), items[i]) == kDecoys.end())
        selected.push_back((int)i);
    s.Require(s.SelectItems(selected));
    ExtractThroughDialog(s, {4, "", "C:\\OUT", false, false, true});
    s.Require(s.WaitForBox("Unable to extract the specified files."));
    EXPECT_TRUE(FilesIn(s.HostPath("C:\\OUT")).empty());
    s.Require(s.SelectItems(selected));
    AndWait(s, IDM_DELETE, [&] { DeleteThroughDialog(s, 4); });
    EXPECT_EQ(MembersOnDisk(archive), Sorted(kDecoys));
    s.Require(WaitForEntries(s, kDecoys));
    // The extraction's two boxes alone.
    std::vector<std::string> boxes = ErrorBoxes(s);
    ASSERT_EQ(boxes.size(), 2u) << s.Dump();
    EXPECT_NE(boxes[0].find("too long"), std::string::npos) << boxes[0];
    EXPECT_FALSE(fs::exists(s.HostPath("C:\\fv.nam")));
  });
  ExpectRan(r);
}

// A name with a line feed cannot be a line of the list: the box names it,
// nothing runs, and the files stay.
TEST(LongLists, ANameWithALineFeedIsRefusedWhenTheListIsNeeded) {
  std::vector<std::string> names = ManyNames(1200);
  names.push_back("line\nfeed.txt");
  StartOptions start;
  for (const std::string& name : names) start.files["C:\\BIG\\" + name] = "x";
  start.folders.push_back("C:\\ARC");
  start.files["P:\\Kestro.ini"] = ProfileText({{"InfoZIP", "1"}, {"CreateFolder", "0"}});
  start.deadline = std::chrono::milliseconds(30000);
  RunResult r = RunProgram(start, [&](Session& s) {
    CountResultsOf(s);
    NewArchive(s, "C:\\ARC\\LF.ZIP");
    s.Require(s.WaitForStatus("Ready"));
    AddThroughDialog(s, {"C:\\BIG\\*", 4, 11, true, false, false});
    s.Require(s.WaitForBox("line^Jfeed.txt"));
    s.Require(s.WaitForBox("Unable to add the specified files."));
    EXPECT_FALSE(fs::exists(s.HostPath("C:\\ARC\\LF.ZIP")));
    EXPECT_EQ(FilesIn(s.HostPath("C:\\BIG")).size(), names.size());
    EXPECT_FALSE(fs::exists(s.HostPath("C:\\fv.nam")));
  });
  ExpectRan(r);
}

// ---- Make EXE --------------------------------------------------------------

using MakeExeCase = ArchiverCase;

class MakeExe : public ::testing::TestWithParam<MakeExeCase> {};

// The program made from the archive runs in a fresh folder and extracts
// every member byte for byte; an archive named with "+" included.
TEST_P(MakeExe, TheMadeProgramExtractsEveryMember) {
  const MakeExeCase& c = GetParam();
  StartOptions start;
  std::string archive = std::string("C:\\ARC\\") + c.archive;
  start.args = {archive};
  start.files[archive] = MakeArchiveNamed(archive, kMembers);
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
    const char* archive = "C:\\ARC\\NOTZIP.ZIP";
  } cases[] = {
      {"PKZIP stand-in, not a ZIP", {}, "NOTZIP"},
      {"InfoZIP, not a ZIP", {{"InfoZIP", "1"}}, "NOTZIP"},
      {"InfoZIP, the unzipper missing", {{"InfoZIP", "1"}, {"UnZipper", "NOSUCHUNZIP.EXE"}},
       "NOSUCHUNZIP"},
      // LH's listing without its rule lines is an error text, not an empty archive.
      {"LH stand-in, not an LZH", {}, "not an LZH archive", "C:\\ARC\\NOTLZH.LZH"},
      {"LH, the archiver missing", {{"LHAer", "NOSUCHLH.EXE"}}, "NOSUCHLH",
       "C:\\ARC\\NOTLZH.LZH"},
  };
  for (const Case& c : cases) {
    StartOptions start;
    start.args = {c.archive};
    start.files[c.archive] = "this is plain text, not an archive\n";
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

// A damaged archive shows the members that could be read, and the archiver's
// error box says that the list may be short, with the archiver's own words.
TEST(ListingDamage, TheMembersReadAreShownAndTheBoxNamesTheDamage) {
  std::string text;
  for (unsigned long seed = 7; text.size() < 3000;) {
    seed = seed * 1103515245 + 12345;
    text += static_cast<char>('!' + (seed >> 16) % 90);
  }
  const std::vector<std::pair<std::string, std::string>> members = {{"one.txt", "one\n"},
                                                                    {"two.txt", text}};
  std::string lzh = MakeLzh(members);
  std::string zip = MakeZip(members);
  size_t ibEntry = zip.find(std::string("PK\1\2", 4));
  ibEntry = zip.find(std::string("PK\1\2", 4), ibEntry + 1);
  ASSERT_NE(ibEntry, std::string::npos);
  zip[ibEntry + 3] = '\x09';
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> profile;
    const char* archive;
    std::string bytes;
    std::vector<std::string> listed;
    const char* reason;
  } cases[] = {
      {"LH stand-in, a damaged link entry from another archiver", {}, "C:\\ARC\\LINK.LZH",
       ReadHost(std::string(OS2_TESTDATA_DIR) + "/lzh/lha_symlink_missing_target.lzh"),
       {"bad_symlink"}, "byte 47"},
      {"LH stand-in, cut inside its second member", {}, "C:\\ARC\\CUT.LZH",
       lzh.substr(0, lzh.find("two.txt") + 200), {"one.txt"}, "past the end"},
      {"InfoZIP, a broken directory entry", {{"InfoZIP", "1"}}, "C:\\ARC\\BROKEN.ZIP", zip,
       {"one.txt"}, "central file header"},
  };
  for (const Case& c : cases) {
    StartOptions start;
    start.args = {c.archive};
    start.files[c.archive] = c.bytes;
    start.files["P:\\Kestro.ini"] = ProfileText(c.profile);
    RunResult r = RunProgram(start, [&](Session& s) {
      s.Require(s.WaitForBox("The archiver reported an error"));
      s.Require(LastBoxIs(s, "Error",
                          "The archiver reported an error: the list may be incomplete.\n\n",
                          c.reason));
      s.Require(s.WaitForList(c.listed));
      s.Require(s.WaitForStatus("Ready"));
      EXPECT_EQ(s.Boxes().size(), 1u) << c.what << "\n" << s.Dump();
    });
    ExpectRan(r);
  }
}

}  // namespace
