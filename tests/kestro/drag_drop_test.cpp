// Drag and drop on Cratewise's main window, run in-process by the harness
// with real archivers: files dropped from another program are handed to the
// Add command, members dragged out of the list are extracted and offered as
// the files the extraction made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"

using namespace os2p::testing;
using kestro_test::ExpectRan;
using kestro_test::InfoOf;
using kestro_test::OnProgramThread;
using kestro_test::MakeZip;
using kestro_test::ProfileText;
using kestro_test::ProgramDir;

extern char** environ;

// Memory that runs out on request: while g_failAllocationOf is not 0, an
// allocation of exactly that many bytes fails. Every other allocation goes
// to the C library as always.
// (Under AddressSanitizer, which owns the allocator, there is no such
// memory, and the test that needs it is skipped.)
static std::atomic<size_t> g_failAllocationOf{0};
#ifndef __SANITIZE_ADDRESS__
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  size_t fail = g_failAllocationOf.load(std::memory_order_relaxed);
  if (fail != 0 && size == fail) return nullptr;
  return __libc_malloc(size);
}
#endif

namespace {

// An LZH archive made by the LH-compatible program of this build from
// (name, content) pairs; names may hold folders. Returns its bytes.
std::string MakeLzh(const std::vector<std::pair<std::string, std::string>>& members) {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "kestro-lzh-XXXXXX").string();
  if (!mkdtemp(dir.data())) return "";
  std::vector<std::string> args{OS2_BIN_DIR "/lh", "A", dir + "/box.lzh"};
  for (const auto& [name, content] : members) {
    fs::create_directories((fs::path(dir) / "files" / name).parent_path());
    std::ofstream(fs::path(dir) / "files" / name, std::ios::binary) << content;
    args.push_back(name);
  }
  args.push_back("/s");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, (dir + "/files").c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(dir + "/box.lzh", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  fs::remove_all(dir);
  return status == 0 ? bytes.str() : "";
}




// --- what a drop hands to the Add command ----------------------------------

// Each Add command the client received: its names text and whether it was
// marked as coming from a drop, as they were when it arrived.
struct AddSeen {
  std::string names;
  bool hadNames = false;
  bool dropped = false;
};
std::vector<AddSeen> g_adds;
PFNWP g_clientProc = nullptr;

MRESULT EXPENTRY RecordingClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == IDM_ADD) {
    PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(hwnd, QWL_USER);
    AddSeen seen;
    seen.hadNames = mp2 != 0;
    if (mp2) seen.names = static_cast<const char*>(PVOIDFROMMP(mp2));
    seen.dropped = pInfo->fDropped != 0;
    g_adds.push_back(seen);
  }
  return g_clientProc(hwnd, msg, mp1, mp2);
}

void RecordAddCommands(Session& s) {
  HWND client = s.MainClient();
  OnProgramThread(s, [&] {
    g_adds.clear();
    g_clientProc = WinSubclassWindow(client, RecordingClient);
  });
}

std::vector<AddSeen> AddsSeen(Session& s) {
  std::vector<AddSeen> adds;
  OnProgramThread(s, [&] { adds = g_adds; });
  return adds;
}

// The Add command opens its dialog in the dropped form; cancelled here.
void CancelDroppedForm(Session& s) {
  s.Require(s.WaitForDialog("Add dropped files"));
  s.Require(s.PressButton(2));
  s.Require(s.WaitForNoDialog());
}

AddSeen WaitForOneAdd(Session& s) {
  s.Require(s.WaitUntil([&] { return g_adds.size() == 1; }, "one Add command"));
  CancelDroppedForm(s);
  return AddsSeen(s).front();
}

const std::vector<std::pair<std::string, std::string>> kSmallArchive = {
    {"readme.txt", "read me first\n"},
    {"install.cmd", "@echo installing\n"},
};

// Starts with a listed archive C:\ARC\BOX.ZIP of these members, the profile
// of these keys and these other files.
StartOptions WithArchive(const std::vector<std::pair<std::string, std::string>>& members,
                         const std::vector<std::pair<std::string, std::string>>& profile = {}) {
  StartOptions start;
  start.args = {"C:\\ARC\\BOX.ZIP"};
  start.files["C:\\ARC\\BOX.ZIP"] = MakeZip(members);
  start.files["P:\\Kestro.ini"] = ProfileText(profile);
  return start;
}

std::vector<std::string> NamesOf(const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<std::string> names;
  for (const auto& m : members) names.push_back(m.first);
  return names;
}

TEST(Drop, ThreeFilesOfAFolderBecomeOneAddOfTheirFullPaths) {
  StartOptions start = WithArchive(kSmallArchive);
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
    start.files[std::string("C:\\DOCS\\") + name] = name;
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    RecordAddCommands(s);
    s.Require(s.DropFiles({"C:\\DOCS\\A.TXT", "C:\\DOCS\\B.TXT", "C:\\DOCS\\C.TXT"}));
    AddSeen add = WaitForOneAdd(s);
    EXPECT_EQ(add.names, "C:\\DOCS\\A.TXT C:\\DOCS\\B.TXT C:\\DOCS\\C.TXT");
    EXPECT_TRUE(add.dropped);
    EXPECT_TRUE(s.Boxes().empty());
  });
  ExpectRan(r);
}

// At most 100 files are taken; more are cut to the first 100 with a warning.
class DropCount : public ::testing::TestWithParam<int> {};

TEST_P(DropCount, TakesAtMostTheFirstHundred) {
  const int count = GetParam();
  StartOptions start = WithArchive(kSmallArchive);
  std::vector<std::string> paths;
  for (int i = 0; i < count; i++) {
    char name[32];
    snprintf(name, sizeof name, "C:\\IN\\F%03d.TXT", i);
    paths.push_back(name);
    start.files[name] = name;
  }
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    RecordAddCommands(s);
    s.Require(s.DropFiles(paths));
    AddSeen add = WaitForOneAdd(s);
    std::string expected;
    for (int i = 0; i < std::min(count, 100); i++) expected += (i ? " " : "") + paths[i];
    EXPECT_EQ(add.names, expected);
    std::vector<Box> boxes = s.Boxes();
    if (count > 100) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, "Warning");
      EXPECT_EQ(boxes[0].text,
                "Drops of more than 100 files are not allowed;\nIgnoring every file over 100.");
      EXPECT_EQ(boxes[0].style, ULONG(MB_OK | MB_WARNING | MB_MOVEABLE));
      EXPECT_EQ(boxes[0].owner, s.MainClient());
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(Counts, DropCount, ::testing::Values(1, 100, 101),
                         [](const auto& info) { return std::to_string(info.param); });

// Each dropped path reaches the archiver as one name, whatever it holds: it
// is written as the archive's family takes a literal name.
struct LiteralDropCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> profile;
  std::string archive;
  std::string file;      // the dropped file
  std::string expected;  // the names text
};

void PrintTo(const LiteralDropCase& c, std::ostream* os) { *os << c.name; }

class DropLiteral : public ::testing::TestWithParam<LiteralDropCase> {};

TEST_P(DropLiteral, EachPathIsOneName) {
  const LiteralDropCase& c = GetParam();
  StartOptions start = WithArchive(kSmallArchive, c.profile);
  bool fNew = c.archive != "C:\\ARC\\BOX.ZIP";
  if (fNew) {
    start.files.erase("C:\\ARC\\BOX.ZIP");
    start.args = {};
  }
  start.files[c.file] = "dropped\n";
  RunResult r = RunProgram(start, [&](Session& s) {
    if (!fNew) s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    s.Require(s.WaitForStatus("Ready"));
    if (fNew) {
      // Named as a user names a new archive: File, New.
      s.Require(s.Command(IDM_NEW));
      s.Require(s.WaitForDialog("New archive"));
      s.Require(s.SetField(9, c.archive));
      s.Require(s.PressButton(DID_OK));
      s.Require(s.WaitForNoDialog());
    }
    RecordAddCommands(s);
    s.Require(s.DropFiles({c.file}));
    AddSeen add = WaitForOneAdd(s);
    EXPECT_EQ(add.names, c.expected);
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DropLiteral,
    ::testing::Values(
        LiteralDropCase{"BlanksPkzip", {}, "C:\\ARC\\BOX.ZIP", "H:\\My Files\\a b.txt",
                        "\"H:\\My Files\\a b.txt\""},
        LiteralDropCase{"BlanksInfoZip", {{"InfoZIP", "1"}}, "C:\\ARC\\BOX.ZIP",
                        "H:\\My Files\\a b.txt", "\"H:\\My Files\\a b.txt\""},
        // A new archive, not there yet: the drop is still for its family.
        LiteralDropCase{"BlanksLh", {}, "C:\\ARC\\NEW.LZH", "H:\\My Files\\a b.txt",
                        "\"H:\\My Files\\a b.txt\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A name no command line can carry is left out, with a warning naming it;
// the other files of the drop are still taken.
TEST(Drop, UnwritableNameIsLeftOutWithAWarning) {
  StartOptions start = WithArchive(kSmallArchive);
  start.files["H:\\IN\\say \"hi\".txt"] = "quoted\n";
  start.files["H:\\IN\\plain.txt"] = "plain\n";
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    RecordAddCommands(s);
    s.Require(s.DropFiles({"H:\\IN\\say \"hi\".txt", "H:\\IN\\plain.txt"}));
    AddSeen add = WaitForOneAdd(s);
    EXPECT_EQ(add.names, "H:\\IN\\plain.txt");
    std::vector<Box> boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Warning");
    EXPECT_NE(boxes[0].text.find("H:\\IN\\say \"hi\".txt"), std::string::npos) << boxes[0].text;
  });
  ExpectRan(r);
}

// Drops are refused, on the client and on its list, while no archive is
// open; taken on both once one is.
TEST(Drop, RefusedWithoutAnArchiveTakenWithOne) {
  StartOptions start;
  start.files["P:\\Kestro.ini"] = ProfileText({});
  start.files["C:\\DOCS\\A.TXT"] = "a";
  start.files["C:\\ARC\\BOX.ZIP"] = MakeZip(kSmallArchive);
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    PMAININFO pInfo = InfoOf(s);
    HWND list = pInfo->hWndList;
    RecordAddCommands(s);
    for (HWND target : {s.MainClient(), list}) {
      Check dropped = s.DropFiles({"C:\\DOCS\\A.TXT"}, target);
      EXPECT_FALSE(dropped.ok) << dropped.what;
    }
    EXPECT_TRUE(AddsSeen(s).empty());

    OnProgramThread(s, [&] { snprintf(pInfo->szArchive, sizeof pInfo->szArchive, "C:\\ARC\\BOX.ZIP"); });
    size_t drops = 0;
    for (HWND target : {s.MainClient(), list}) {
      s.Require(s.DropFiles({"C:\\DOCS\\A.TXT"}, target));
      ++drops;
      s.Require(s.WaitUntil([&] { return g_adds.size() == drops; }, "an Add for each drop"));
      CancelDroppedForm(s);
    }
    for (const AddSeen& add : AddsSeen(s)) {
      EXPECT_EQ(add.names, "C:\\DOCS\\A.TXT");
      EXPECT_TRUE(add.dropped);
    }
  });
  ExpectRan(r);
}

// Memory that runs out while the dropped names are gathered: the drop ends
// with the memory message and no Add command; nothing is marked dropped.
PFNWP g_clientBeforeFailing = nullptr;
size_t g_failDuringDrop = 0;

MRESULT EXPENTRY FailingDropClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != DM_DROP) return g_clientBeforeFailing(hwnd, msg, mp1, mp2);
  g_failAllocationOf = g_failDuringDrop;
  MRESULT result = g_clientBeforeFailing(hwnd, msg, mp1, mp2);
  g_failAllocationOf = 0;
  return result;
}

TEST(Drop, MemoryRunningOutEndsTheDropWithItsMessage) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
#endif
  // A path of a length nothing else in the drop allocates: the room for
  // its container and source names is what runs out.
  const std::string path = "C:\\" + std::string(96, 'd') + "\\" + std::string(96, 'e') + ".txt";
  StartOptions start = WithArchive(kSmallArchive);
  start.files[path] = "x";
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    RecordAddCommands(s);
    HWND client = s.MainClient();
    OnProgramThread(s, [&] {
      g_failDuringDrop = path.size() + 1;
      g_clientBeforeFailing = WinSubclassWindow(client, FailingDropClient);
    });
    s.Require(s.DropFiles({path}));
    s.Require(s.WaitForBox("Memory allocation error; Unable to process dropped files!"));
    Box box = s.Boxes().front();
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.style, ULONG(MB_OK | MB_ERROR | MB_MOVEABLE));
    EXPECT_EQ(box.owner, client);
    EXPECT_TRUE(AddsSeen(s).empty());
    EXPECT_FALSE(InfoOf(s)->fDropped);
  });
  ExpectRan(r);
}

// --- dragging members out --------------------------------------------------

// Selects the entries and presses mouse button 2 on the list, as a user
// starts dragging them.
void DragOut(Session& s, const std::vector<int>& entries) {
  PMAININFO pInfo = InfoOf(s);
  s.Require(s.SelectItems(entries));
  s.Require(s.Click(pInfo->hWndList, 20, 20, 2));
}

// Every item of a drag names a file that is there, holding the bytes of
// the member it came from.
void ExpectItemsAreTheMembers(Session& s, const DragSeen& drag,
                              const std::vector<std::pair<std::string, std::string>>& members) {
  ASSERT_EQ(drag.items.size(), members.size());
  for (size_t i = 0; i < members.size(); i++) {
    std::string path = drag.items[i].container + drag.items[i].source;
    ASSERT_TRUE(s.FileExists(path)) << path;
    EXPECT_EQ(s.ReadFile(path), members[i].second) << path;
  }
}

TEST(DragOut, TwoMembersFromTheExtractDirectoryWithOneBackslash) {
  StartOptions start = WithArchive(kSmallArchive, {{"ExtractDir", "C:\\TEMP\\"}});
  start.folders = {"C:\\TEMP"};
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    DragOut(s, {0, 1});
    s.Require(s.WaitForDrag());
    DragSeen drag = s.Drags().front();
    HWND client = s.MainClient();
    EXPECT_EQ(drag.source, client);
    EXPECT_EQ(drag.terminateButton, VK_BUTTON2);
    EXPECT_EQ(drag.images, 1u);
    EXPECT_EQ(drag.imageResource, 3u);
    EXPECT_EQ(drag.imageFlags, ULONG(DRG_ICON));
    EXPECT_EQ(drag.imageSize, 24);
    ASSERT_EQ(drag.items.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
      const DragItemSeen& item = drag.items[i];
      EXPECT_EQ(item.container, "C:\\TEMP\\");
      EXPECT_EQ(item.source, kSmallArchive[i].first);
      EXPECT_EQ(item.target, item.source);
      EXPECT_EQ(item.type, "Unknown");
      EXPECT_EQ(item.rmf, "<DRM_OS2FILE,DRF_UNKNOWN>");
      EXPECT_EQ(item.supportedOps, DO_MOVEABLE);
      EXPECT_EQ(item.hwndItem, client);
    }
    ExpectItemsAreTheMembers(s, drag, kSmallArchive);
    EXPECT_EQ(s.StatusText(), "");
    EXPECT_EQ(InfoOf(s)->szExtractDir, std::string("C:\\TEMP\\"));
    EXPECT_TRUE(s.Boxes().empty());
  });
  ExpectRan(r);
}

// The container name has exactly one trailing backslash however the
// setting ends; one entry has the single-item image.
struct ContainerCase {
  const char* name;
  std::string setting;
  std::string container;
};

void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.name; }

class DragContainer : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(DragContainer, OneEntryFromTheDirectory) {
  StartOptions start = WithArchive(kSmallArchive, {{"ExtractDir", GetParam().setting}});
  start.folders = {"C:\\OUT"};
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    DragOut(s, {1});
    s.Require(s.WaitForDrag());
    DragSeen drag = s.Drags().front();
    EXPECT_EQ(drag.imageResource, 2u);
    ASSERT_EQ(drag.items.size(), 1u);
    EXPECT_EQ(drag.items[0].container, GetParam().container);
    ExpectItemsAreTheMembers(s, drag, {kSmallArchive[1]});
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DragContainer,
    ::testing::Values(ContainerCase{"WithoutBackslash", "C:\\OUT", "C:\\OUT\\"},
                      ContainerCase{"WithBackslash", "C:\\OUT\\", "C:\\OUT\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// Members in folders, with long names, blanks and pattern characters: each
// is extracted alone and offered where the extraction put it, under its
// last name, for each ZIP family.
const std::vector<std::pair<std::string, std::string>> kAwkwardMembers = {
    {"docs/readme.txt", "the docs' readme\n"},
    {"deep/" + std::string(110, 'n') + ".txt", "a name longer than 79 characters\n"},
    {"my notes.txt", "notes with a blank\n"},
    {"[x].txt", "brackets, not a pattern\n"},
    {"x.txt", "the name the brackets would match\n"},
};

enum class Family { Pkzip, InfoZip, Lh };

class DragAwkward : public ::testing::TestWithParam<Family> {};

TEST_P(DragAwkward, EachSelectedMemberIsOfferedAsTheFileExtracted) {
  std::vector<std::pair<std::string, std::string>> profile = {{"ExtractDir", "C:\\TEMP"}};
  if (GetParam() == Family::InfoZip) profile.push_back({"InfoZIP", "1"});
  StartOptions start = WithArchive(kAwkwardMembers, profile);
  if (GetParam() == Family::Lh) {
    start.files.erase("C:\\ARC\\BOX.ZIP");
    start.files["C:\\ARC\\BOX.LZH"] = MakeLzh(kAwkwardMembers);
    ASSERT_FALSE(start.files["C:\\ARC\\BOX.LZH"].empty());
    start.args = {"C:\\ARC\\BOX.LZH"};
  }
  start.folders = {"C:\\TEMP"};
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kAwkwardMembers)));
    DragOut(s, {0, 1, 2, 3});
    s.Require(s.WaitForDrag());
    DragSeen drag = s.Drags().front();
    ASSERT_EQ(drag.items.size(), 4u);
    EXPECT_EQ(drag.items[0].source, "readme.txt");
    EXPECT_EQ(drag.items[1].source, std::string(110, 'n') + ".txt");
    EXPECT_EQ(drag.items[2].source, "my notes.txt");
    EXPECT_EQ(drag.items[3].source, "[x].txt");
    ExpectItemsAreTheMembers(
        s, drag, {{"", kAwkwardMembers[0].second}, {"", kAwkwardMembers[1].second},
                  {"", kAwkwardMembers[2].second}, {"", kAwkwardMembers[3].second}});
    // x.txt was not selected: "[x].txt" reached the archiver as a name.
    EXPECT_FALSE(s.FileExists("C:\\TEMP\\x.txt"));
    EXPECT_TRUE(s.Boxes().empty());
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(Families, DragAwkward,
                         ::testing::Values(Family::Pkzip, Family::InfoZip, Family::Lh),
                         [](const auto& info) {
                           return std::string(info.param == Family::Pkzip    ? "Pkzip"
                                              : info.param == Family::InfoZip ? "InfoZip"
                                                                              : "Lh");
                         });

// A drag whose items would name files that are not there is refused with
// the drag's own message: two members landing on one file (refused before
// anything is extracted), a name whose backslash this disk keeps as part of
// the file name, a folder entry.
struct NotOfferedCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> members;  // empty: the MS-DOS archive
  std::vector<int> selection;
  std::vector<std::string> notExtracted;
};

void PrintTo(const NotOfferedCase& c, std::ostream* os) { *os << c.name; }

class DragNotOffered : public ::testing::TestWithParam<NotOfferedCase> {};

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_P(DragNotOffered, RefusedWithTheDragsMessage) {
  const NotOfferedCase& c = GetParam();
  StartOptions start = WithArchive(c.members.empty() ? kSmallArchive : c.members,
                                   {{"ExtractDir", "C:\\TEMP"}, {"InfoZIP", "1"}});
  if (c.members.empty())
    start.files["C:\\ARC\\BOX.ZIP"] = ReadHostFile(OS2_SOURCE_DIR "/tests/kestro/scenarios/MSDOS.ZIP");
  start.folders = {"C:\\TEMP"};
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitUntil([&] { return !s.ListItems().empty(); }, "the list"));
    DragOut(s, c.selection);
    s.Require(s.WaitForBox("Unable to complete the drag operation."));
    Box box = s.Boxes().back();
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.style, ULONG(MB_OK | MB_ERROR | MB_MOVEABLE));
    EXPECT_EQ(box.owner, HWND(HWND_DESKTOP));
    EXPECT_EQ(s.Boxes().size(), 1u);
    EXPECT_TRUE(s.Drags().empty());
    for (const std::string& path : c.notExtracted) EXPECT_FALSE(s.FileExists(path)) << path;
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragNotOffered,
    ::testing::Values(
        NotOfferedCase{"SameLastName",
                       {{"a/readme.txt", "first\n"}, {"b/README.TXT", "second\n"}, {"other.txt", "x\n"}},
                       {0, 1, 2},
                       {"C:\\TEMP\\readme.txt", "C:\\TEMP\\other.txt"}},
        NotOfferedCase{"BackslashKeptInTheName", {{"back\\slash.txt", "one name\n"}}, {0}, {}},
        NotOfferedCase{"FolderEntry", {}, {3}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What stops a drag before it starts, each with its message or none.
struct RefusedCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> profile;
  std::vector<int> selection;
  std::string box;     // empty: no message
  std::string status;  // afterwards
  bool missingDosSupport = false;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DragRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DragRefused, NoDrag) {
  const RefusedCase& c = GetParam();
  ProgramDir dir(c.missingDosSupport ? std::vector<std::string>{"Vornix.exe"}
                                     : std::vector<std::string>{},
                 {});
  StartOptions start = WithArchive(kSmallArchive, c.profile);
  start.installDir = dir.Path();
  start.folders = {"C:\\TEMP"};
  // An archiver that is a DOS program, which cannot run without its helper.
  start.files["C:\\DOS\\UNZIP.EXE"] = std::string("MZ") + std::string(62, '\0');
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    s.ForgetBoxes();
    DragOut(s, c.selection);
    if (!c.box.empty()) {
      s.Require(s.WaitForBox(c.box));
      Box box = s.Boxes().back();
      EXPECT_EQ(box.text, c.box);
      EXPECT_EQ(box.caption, "Error");
      EXPECT_EQ(box.owner, s.MainClient());
    }
    // The click has been handled once the list answers a later call.
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    EXPECT_EQ(s.StatusText(), c.status);
    EXPECT_TRUE(s.Drags().empty());
    EXPECT_FALSE(s.FileExists("C:\\TEMP\\readme.txt"));
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragRefused,
    ::testing::Values(
        RefusedCase{"NothingSelected", {{"ExtractDir", "C:\\TEMP"}}, {}, "", "Ready"},
        RefusedCase{"NoExtractDirectory", {}, {0},
                    "Cannot drag files without an extract directory defined.", "Ready"},
        RefusedCase{"ExtractionFails",
                    {{"ExtractDir", "C:\\TEMP"}, {"UnZipper", "C:\\DOS\\UNZIP.EXE"}},
                    {0},
                    "Unable to extract the selected files.",
                    "",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// With no archive open, button 2 is the list's own: no drag starts.
TEST(DragOut, NoArchiveNoDrag) {
  StartOptions start;
  start.files["P:\\Kestro.ini"] = ProfileText({{"ExtractDir", "C:\\TEMP"}});
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    s.Require(s.Click(InfoOf(s)->hWndList, 20, 20, 2));
    s.Require(s.WaitForStatus("Ready"));
    EXPECT_TRUE(s.Drags().empty());
    EXPECT_TRUE(s.Boxes().empty());
  });
  ExpectRan(r);
}

// Members dragged out and let go over the main window itself: the window
// takes the drop and does nothing with it.
TEST(DragOut, ReleasedOverTheMainWindowIsIgnored) {
  StartOptions start = WithArchive(kSmallArchive, {{"ExtractDir", "C:\\TEMP"}});
  start.folders = {"C:\\TEMP"};
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    RecordAddCommands(s);
    s.CompleteNextDragOn(s.MainClient());
    DragOut(s, {0, 1});
    s.Require(s.WaitForDrag());
    EXPECT_EQ(s.Drags().front().droppedOn, s.MainClient());
    EXPECT_TRUE(AddsSeen(s).empty());
    EXPECT_FALSE(InfoOf(s)->fDropped);
    EXPECT_TRUE(s.Boxes().empty());
  });
  ExpectRan(r);
}

// --- the drop's Add dialog -------------------------------------------------

// Reads the names of an archive's members with the real unzip.
std::vector<std::string> ZipNames(const std::string& hostArchive) {
  std::vector<std::string> names;
  std::string command = "unzip -Z1 '" + hostArchive + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::string name = line;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    names.push_back(name);
  }
  pclose(pipe);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DropAndAdd, ThreeFilesOpenTheDroppedFormAndTheMenuTheOrdinaryOne) {
  StartOptions start = WithArchive(kSmallArchive);
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
    start.files[std::string("C:\\DOCS\\") + name] = name;
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    s.Require(s.DropFiles({"C:\\DOCS\\A.TXT", "C:\\DOCS\\B.TXT", "C:\\DOCS\\C.TXT"}));
    s.Require(s.WaitForDialog("Add dropped files"));
    EXPECT_EQ(s.DialogField(3), "C:\\DOCS\\A.TXT C:\\DOCS\\B.TXT C:\\DOCS\\C.TXT");
    EXPECT_FALSE(s.ButtonChecked(9));  // "S~tore " off for dropped files
    s.Require(s.PressButton(2));
    s.Require(s.WaitForNoDialog());
    EXPECT_FALSE(InfoOf(s)->fDropped);
    s.Require(s.Command(IDM_ADD));
    s.Require(s.WaitForDialog("Add Files to archive"));
    EXPECT_EQ(s.DialogField(3), "");
    EXPECT_TRUE(s.ButtonChecked(9));
    s.Require(s.PressButton(2));
    s.Require(s.WaitForNoDialog());
  });
  ExpectRan(r);
}

// Dropped files with blanks in their paths are added whole on OK, through
// each ZIP family.
class DropAndAddFamily : public ::testing::TestWithParam<bool> {};

TEST_P(DropAndAddFamily, OkAddsEachDroppedFileWhole) {
  std::vector<std::pair<std::string, std::string>> profile;
  if (GetParam()) profile.push_back({"InfoZIP", "1"});
  StartOptions start = WithArchive(kSmallArchive, profile);
  start.files["H:\\My Files\\a b.txt"] = "with a blank\n";
  start.files["H:\\My Files\\c.txt"] = "plain\n";
  start.files["H:\\My Files\\a"] = "a decoy the split name would add\n";
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    s.Require(s.DropFiles({"H:\\My Files\\a b.txt", "H:\\My Files\\c.txt"}));
    s.Require(s.WaitForDialog("Add dropped files"));
    EXPECT_EQ(s.DialogField(3), "\"H:\\My Files\\a b.txt\" \"H:\\My Files\\c.txt\"");
    s.Require(s.PressButton(1));
    s.Require(s.WaitForList({"readme.txt", "install.cmd", "a b.txt", "c.txt"}));
    EXPECT_EQ(ZipNames(s.HostPath("C:\\ARC\\BOX.ZIP")),
              (std::vector<std::string>{"a b.txt", "c.txt", "install.cmd", "readme.txt"}));
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(Families, DropAndAddFamily, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InfoZip" : "Pkzip"; });

// Members dragged out and let go over the main window bring no dialog; an
// Add from the menu afterwards is the ordinary one.
TEST(DropAndAdd, MenuAddAfterAnIgnoredDropIsTheOrdinaryForm) {
  StartOptions start = WithArchive(kSmallArchive, {{"ExtractDir", "C:\\TEMP"}});
  start.folders = {"C:\\TEMP"};
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList(NamesOf(kSmallArchive)));
    s.CompleteNextDragOn(s.MainClient());
    DragOut(s, {0});
    s.Require(s.WaitForDrag());
    EXPECT_EQ(s.ActiveDialog(), 0u);
    s.Require(s.Command(IDM_ADD));
    s.Require(s.WaitForDialog("Add Files to archive"));
    EXPECT_TRUE(s.ButtonChecked(9));
    s.Require(s.PressButton(2));
    s.Require(s.WaitForNoDialog());
  });
  ExpectRan(r);
}

}  // namespace
