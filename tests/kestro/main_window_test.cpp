// Cratewise's main window, run in-process by the harness with real
// archivers: start-up, the listing named on the command line, the toolbar,
// the layout, the menu help lines, help, and shutdown while an archiver runs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "client.h"
#include "controls.h"
#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"
#include "wininternal.h"

using namespace os2p::testing;
using kestro_test::ExpectRan;
using kestro_test::InfoOf;
using kestro_test::OnProgramThread;
using kestro_test::MakeZip;
using kestro_test::ProfileText;
using kestro_test::ProgramDir;
using kestro_test::StartedBefore;

namespace {


const std::vector<std::pair<std::string, std::string>> kMembers = {
    {"ReadMe.TXT", "read me\n"},
    {"src/Main.c", "int main(void) { return 0; }\n"},
    {"docs/a b.txt", "a name with a blank\n"},
};



bool HasBox(Session& s, const std::string& text) {
  for (const Box& box : s.Boxes()) {
    if (box.text.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(MainWindow, StartsWithNoArchive) {
  StartOptions start = StartedBefore();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    s.Require(s.WaitForTitle("Cratewise"));
    EXPECT_TRUE(s.ListItems().empty());
  });
  ExpectRan(r);
}

// The toolbar's nine buttons in their order and places, each with its
// picture loaded; the status bar's one pane in the small font.
TEST(MainWindow, ToolbarButtonsAndStatusPaneAsBuilt) {
  StartOptions start = StartedBefore();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND client = s.MainClient();
    struct {
      ULONG ulCommand;
      LONG x;
    } buttons[] = {{IDM_HELPINTRO, 5}, {IDM_NEW, 39},    {IDM_OPEN, 63},
                   {IDM_CLOSE, 87},    {IDM_ADD, 121},   {IDM_DELETE, 145},
                   {IDM_VIEW, 169},    {IDM_EXTRACT, 193}, {IDM_EXIT, 227}};
    OnProgramThread(s, [&] {
      PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
      EXPECT_EQ(WinQueryWindowUShort(pInfo->hWndToolbar, QWS_ID), 1);
      EXPECT_EQ(WinQueryWindowUShort(pInfo->hWndStatusbar, QWS_ID), 3);
      PTOOLBAR pToolbar = (PTOOLBAR)WinQueryWindowPtr(pInfo->hWndToolbar, 0);
      ASSERT_NE(pToolbar, nullptr);
      ASSERT_EQ(pToolbar->cItems, 9);
      for (int i = 0; i < 9; i++) {
        const TBITEM& item = pToolbar->aItems[i];
        EXPECT_EQ(item.ulCommand, buttons[i].ulCommand) << "button " << i;
        EXPECT_EQ(item.usKind, TBK_BUTTON) << "button " << i;
        EXPECT_EQ(item.rcl.xLeft, buttons[i].x) << "button " << i;
        EXPECT_EQ(item.rcl.yBottom, 5) << "button " << i;
        EXPECT_EQ(item.rcl.xRight - item.rcl.xLeft, 22) << "button " << i;
        EXPECT_EQ(item.rcl.yTop - item.rcl.yBottom, 22) << "button " << i;
        EXPECT_NE(item.hbmUp, NULLHANDLE) << "button " << i << " has no picture";
        EXPECT_TRUE(item.f3D && item.fFrame) << "button " << i;
      }
      char szFont[32] = "";
      ULONG ulFound = 0;
      WinQueryPresParam(pInfo->hWndStatusText, PP_FONTNAMESIZE, 0, &ulFound, sizeof(szFont),
                        szFont, QPF_NOINHERIT);
      EXPECT_STREQ(szFont, "8.Helv");
      SWP swp{};
      WinQueryWindowPos(pInfo->hWndStatusbar, &swp);
      EXPECT_EQ(swp.y, 0);
      EXPECT_EQ(swp.cy, 25);
    });
  });
  ExpectRan(r);
}

// The menu bar with every item and its shortcut label, and the accelerators
// that give the same commands from the keyboard.
MRESULT EXPENTRY RecordCommands(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PFNWP pfnClientBeforeRecording = nullptr;
std::vector<USHORT> recordedCommands;

MRESULT EXPENTRY RecordCommands(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    // Only which command came is of interest here: run, several would
    // change what the rest of the test sees, or open a dialog that would
    // take the next key.
    recordedCommands.push_back(SHORT1FROMMP(mp1));
    return 0;
  }
  return pfnClientBeforeRecording(hwnd, msg, mp1, mp2);
}

TEST(MainWindow, MenuItemsAndAccelerators) {
  StartOptions start = StartedBefore();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND client = s.MainClient();
    struct {
      USHORT usId;
      const char* text;
    } items[] = {
        {IDM_FILE, "~File"},
        {IDM_NEW, "~New...\x08" "Ctrl+N"},
        {IDM_OPEN, "~Open...\x08" "Ctrl+O"},
        {IDM_CLOSE, "~Close\x08" "Ctrl+C"},
        {IDM_EXIT, "E~xit\x08" "Alt+X"},
        {IDM_ACTION, "~Action"},
        {IDM_ADD, "~Add files...\x08" "Ctrl+A"},
        {IDM_DELETE, "~Delete files...\x08" "Ctrl+D"},
        {IDM_VIEW, "~View...\x08" "Ctrl+V"},
        {IDM_EXTRACT, "~Extract...\x08" "Ctrl+X"},
        {IDM_MAKEEXE, "Make EXE ~file\x08" "Ctrl+F"},
        {IDM_OPTIONS, "~Options"},
        {IDM_SETTINGS, "~Settings..."},
        {IDM_ARCHIVERS, "~Archivers..."},
        {IDM_HELPMENU, "~Help"},
        {IDM_HELPINTRO, "~Introduction\x08" "F1"},
        {IDM_ABOUT, "~About..."},
    };
    OnProgramThread(s, [&] {
      PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
      for (const auto& item : items) {
        char sz[64] = "";
        WinSendMsg(pInfo->hWndMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(item.usId, sizeof(sz)),
                   MPFROMP(sz));
        // The menu shows the shortcut label in a column of its own, whichever
        // separator it hands back.
        std::string text(sz);
        for (char& c : text) c = c == '\t' ? '\x08' : c;
        EXPECT_EQ(text, item.text) << "menu item " << item.usId;
      }
      recordedCommands.clear();
      pfnClientBeforeRecording = WinSubclassWindow(client, RecordCommands);
    });
    struct {
      const char* keys;
      USHORT usId;
    } keys[] = {{"Ctrl+N", IDM_NEW},     {"Ctrl+O", IDM_OPEN},   {"Ctrl+C", IDM_CLOSE},
                {"Ctrl+A", IDM_ADD},     {"Ctrl+D", IDM_DELETE}, {"Ctrl+V", IDM_VIEW},
                {"Ctrl+X", IDM_EXTRACT}, {"Ctrl+F", IDM_MAKEEXE}, {"Alt+X", IDM_EXIT},
                {"F1", IDM_HELPINTRO}};
    std::vector<USHORT> expected;
    for (const auto& k : keys) {
      s.Require(s.Key(k.keys, client));
      expected.push_back(k.usId);
      s.Require(s.WaitUntil([&] { return recordedCommands.size() >= expected.size(); },
                            std::string("a command from ") + k.keys));
    }
    OnProgramThread(s, [&] {
      WinSubclassWindow(client, pfnClientBeforeRecording);
      EXPECT_EQ(recordedCommands, expected);
    });
  });
  ExpectRan(r);
}

// The bars come with the first WM_SHOW only: a window shown again keeps
// its toolbar, status bar and status pane.
TEST(MainWindow, ShowingAgainCreatesNoSecondBars) {
  StartOptions start = StartedBefore();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND client = s.MainClient();
    auto count = [&](const std::string& className) {
      int n = 0;
      for (const WindowInfo& w : s.Windows(true)) n += w.className == className;
      return n;
    };
    PMAININFO pInfo = nullptr;
    HWND toolbar = 0, pane = 0;
    OnProgramThread(s, [&] {
      pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
      toolbar = pInfo->hWndToolbar;
      pane = pInfo->hWndStatusText;
      WinShowWindow(s.MainFrame(), FALSE);
      WinShowWindow(s.MainFrame(), TRUE);
      WinSendMsg(client, WM_SHOW, MPFROMSHORT(TRUE), 0);
    });
    EXPECT_EQ(count("ToolbarClass"), 1);
    EXPECT_EQ(count("StatusbarClass"), 1);
    OnProgramThread(s, [&] {
      EXPECT_EQ(pInfo->hWndToolbar, toolbar);
      EXPECT_EQ(pInfo->hWndStatusText, pane);
    });
    EXPECT_EQ(s.StatusText(), "Ready");
  });
  ExpectRan(r);
}

struct FamilyCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> profile;
};

class ListsCommandLineArchive : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(ListsCommandLineArchive, InFileOrderWithTheirCase) {
  StartOptions start = StartedBefore();
  start.args = {"C:\\ARC\\BACKUP.ZIP"};
  start.files["C:\\ARC\\BACKUP.ZIP"] = MakeZip(kMembers);
  if (!GetParam().profile.empty()) start.files["P:\\Kestro.ini"] = ProfileText(GetParam().profile);
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForTitle("Cratewise [c:\\arc\\backup.zip]"));
    s.Require(s.WaitForList({"ReadMe.TXT", "src/Main.c", "docs/a b.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    // Both work files are gone once the list is loaded.
    EXPECT_FALSE(s.FileExists("C:\\fv.lst"));
    EXPECT_FALSE(s.FileExists("C:\\fv.cap"));
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(Families, ListsCommandLineArchive,
                         ::testing::Values(FamilyCase{"PkzipStandIn", {}},
                                           FamilyCase{"InfoZip", {{"InfoZIP", "1"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Names the list file cannot mistake: one far longer than a line buffer of
// 254, one with a "*" of its own (the list file ends each name with one).
TEST_P(ListsCommandLineArchive, LongNamesAndStarsWhole) {
  const std::string longName = std::string(120, 'D') + "/" + std::string(120, 'e') + "/" +
                               std::string(60, 'F') + ".Txt";
  StartOptions start = StartedBefore();
  start.args = {"C:\\ARC\\NAMES.ZIP"};
  start.files["C:\\ARC\\NAMES.ZIP"] =
      MakeZip({{"first.txt", "1\n"}, {longName, "long\n"}, {"a*B.txt", "star\n"}});
  if (!GetParam().profile.empty()) start.files["P:\\Kestro.ini"] = ProfileText(GetParam().profile);
  RunResult r = RunProgram(start, [&](Session& s) {
    Check listed = s.WaitForList({"first.txt", longName, "a*B.txt"});
    if (!listed) listed.what += "\n" + s.Dump();
    s.Require(listed);
  });
  ExpectRan(r);
}

TEST(MainWindow, UnknownArchiveTypeLeavesTheListAlone) {
  StartOptions start = StartedBefore();
  start.args = {"C:\\ARC\\NOTES.TXT"};
  start.files["C:\\ARC\\NOTES.TXT"] = "not an archive\n";
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForBox("Unknown archive type."));
    EXPECT_TRUE(s.ListItems().empty());
    EXPECT_EQ(s.StatusText(), "");
    EXPECT_EQ(s.Title(), "Cratewise [c:\\arc\\notes.txt]");
  });
  ExpectRan(r);
}

// The worker asked to list an archive of no known type while another one is
// listed: it says so, empties the status and sends no result, so the list and
// the title stay those of the archive listed before.
TEST(MainWindow, UnknownArchiveTypeKeepsTheListedArchive) {
  StartOptions start = StartedBefore();
  start.args = {"C:\\ARC\\BACKUP.ZIP"};
  start.files["C:\\ARC\\BACKUP.ZIP"] = MakeZip(kMembers);
  start.files["C:\\ARC\\NOTES.TXT"] = "not an archive\n";
  RunResult r = RunProgram(start, [](Session& s) {
    const std::vector<std::string> listed = {"ReadMe.TXT", "src/Main.c", "docs/a b.txt"};
    s.Require(s.WaitForList(listed));
    s.Require(s.WaitForStatus("Ready"));
    HWND client = s.MainClient();
    OnProgramThread(s, [&] {
      PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
      // Upper case: a result would lower-case it into the title.
      snprintf(pInfo->szArchive, sizeof(pInfo->szArchive), "%s", "C:\\ARC\\NOTES.TXT");
      WinPostMsg(pInfo->hWndObject, UM_DOOPERATION, MPFROMSHORT(IDM_OPEN), 0);
    });
    s.Require(s.WaitForBox("Unknown archive type."));
    s.Require(s.WaitForStatus(""));
    // A request the worker answers as it is, queued behind the failed one:
    // once its "Ready" is shown, any result of the failed one has arrived.
    OnProgramThread(s, [&] {
      PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
      WinPostMsg(pInfo->hWndObject, UM_DOOPERATION, MPFROMSHORT(OPERATION_READY), 0);
    });
    s.Require(s.WaitForStatus("Ready"));
    EXPECT_EQ(s.ListItems(), listed);
    EXPECT_EQ(s.Title(), "Cratewise [c:\\arc\\backup.zip]");
    int unknown = 0;
    for (const Box& box : s.Boxes()) {
      unknown += box.text == "Unknown archive type.";
      EXPECT_EQ(box.text.find("Expression"), std::string::npos) << box.text;
    }
    EXPECT_EQ(unknown, 1);
  });
  ExpectRan(r);
}

// A listing result without a list file: the assertion box names the check,
// and going on leaves the list as it was.
TEST(MainWindow, MissingListFileIsAnAssertionAndKeepsTheList) {
  StartOptions start = StartedBefore();
  start.args = {"C:\\ARC\\BACKUP.ZIP"};
  start.files["C:\\ARC\\BACKUP.ZIP"] = MakeZip(kMembers);
  RunResult r = RunProgram(start, [](Session& s) {
    const std::vector<std::string> listed = {"ReadMe.TXT", "src/Main.c", "docs/a b.txt"};
    s.Require(s.WaitForList(listed));
    ASSERT_FALSE(s.FileExists("C:\\fv.lst"));
    s.AnswerNextBox(MBID_YES);
    HWND client = s.MainClient();
    OnProgramThread(s, [&] { WinPostMsg(client, UM_OPERATIONDONE, MPFROMSHORT(IDM_OPEN), 0); });
    s.Require(s.WaitForBox("Expression:fin"));
    const Box box = s.Boxes().back();
    EXPECT_EQ(box.caption, "Assertion failed. Continue?");
    EXPECT_NE(box.text.find("File:arcfunc"), std::string::npos) << box.text;
    s.Require(s.WaitForStatus("Ready"));
    EXPECT_EQ(s.ListItems(), listed);
  });
  ExpectRan(r);
}

TEST(MainWindow, RefusesAnArchivePathTooLongForItsBuffer) {
  StartOptions start = StartedBefore();
  start.args = {"C:\\" + std::string(300, 'a') + ".zip"};
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForBox("longer than 255 characters"));
    s.Require(s.WaitForStatus("Ready"));
    EXPECT_EQ(s.Title(), "Cratewise");
  });
  ExpectRan(r);
}

// The longest path the record holds is taken whole; one more is refused.
TEST(MainWindow, ArchivePathAtTheBufferLimit) {
  for (size_t cch : {size_t(255), size_t(256)}) {
    SCOPED_TRACE(cch);
    std::string path = "C:\\" + std::string(cch - 7, 'a') + ".zip";
    ASSERT_EQ(path.size(), cch);
    StartOptions start = StartedBefore();
    start.args = {path};
    RunResult r = RunProgram(start, [&](Session& s) {
      if (cch == 255) {
        std::string lower = path;
        lower[0] = 'c';
        s.Require(s.WaitForTitle("Cratewise [" + lower + "]"));
        s.Require(s.WaitUntil([&] { return !s.Boxes().empty(); }, "the listing's failure"));
        EXPECT_FALSE(HasBox(s, "longer than")) << s.Boxes()[0].text;
      } else {
        s.Require(s.WaitForBox("longer than 255 characters"));
        s.Require(s.WaitForStatus("Ready"));
        EXPECT_EQ(s.Title(), "Cratewise");
      }
    });
    ExpectRan(r);
  }
}

TEST(Toolbar, SendsItsCommandOnceOnReleaseOverTheButton) {
  StartOptions start = StartedBefore();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND toolbar = s.FindWindow(0, "ToolbarClass");
    ASSERT_NE(toolbar, 0u);
    // Pressed on the help button, moved off it and released elsewhere: no command.
    WinPostMsg(toolbar, WM_BUTTON1DOWN, MPFROM2SHORT(16, 16), 0);
    WinPostMsg(toolbar, WM_MOUSEMOVE, MPFROM2SHORT(300, 16), 0);
    WinPostMsg(toolbar, WM_BUTTON1UP, MPFROM2SHORT(300, 16), 0);
    // Pressed and released on it: one command. Messages arrive in order, so
    // once this one has shown its panel the first gesture has been handled.
    WinPostMsg(toolbar, WM_BUTTON1DOWN, MPFROM2SHORT(16, 16), 0);
    WinPostMsg(toolbar, WM_BUTTON1UP, MPFROM2SHORT(16, 16), 0);
    s.Require(s.WaitForHelp(1));
    EXPECT_EQ(s.HelpPanels(), std::vector<int>{1});
  });
  ExpectRan(r);
}

TEST(MainWindow, ListAndStatusPaneFollowTheWindowSize) {
  StartOptions start = StartedBefore();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND frame = s.MainFrame(), client = s.MainClient();
    HWND list = s.FindWindow(client, "#7", 3);
    HWND statusbar = s.FindWindow(client, "StatusbarClass");
    ASSERT_NE(list, 0u);
    ASSERT_NE(statusbar, 0u);
    for (LONG cx : {640, 400}) {
      OnProgramThread(s, [&] { WinSetWindowPos(frame, 0, 0, 0, cx, 300, SWP_SIZE); });
      RECTL rcl{};
      SWP swp{};
      s.Require(s.WaitUntil(
          [&] {
            WinQueryWindowRect(client, &rcl);
            WinQueryWindowPos(list, &swp);
            return swp.cx == rcl.xRight - 1;
          },
          "the list one pixel narrower than the client"));
      EXPECT_EQ(swp.x, 0);
      EXPECT_EQ(swp.y, 26);
      EXPECT_EQ(swp.cy, rcl.yTop - 58);
      // The toolbar keeps its lower edge 32 below the client's top and takes
      // the client's width: the list sits between it and the status bar.
      HWND toolbar = s.FindWindow(client, "ToolbarClass");
      ASSERT_NE(toolbar, 0u);
      SWP swpBar{};
      WinQueryWindowPos(toolbar, &swpBar);
      EXPECT_EQ(swpBar.y, rcl.yTop - 32);
      EXPECT_EQ(swpBar.cx, rcl.xRight);
      EXPECT_EQ(swpBar.cy, 32);
      EXPECT_LE(swp.y + swp.cy, swpBar.y) << "the list reaches under the toolbar";
      SWP swpStatus{};
      WinQueryWindowPos(statusbar, &swpStatus);
      EXPECT_LE(swpStatus.y + swpStatus.cy, swp.y) << "the list reaches under the status bar";
      // The status pane ends at the client's width less the first pane's margin.
      HWND pane = s.FindWindow(statusbar, "#5");
      ASSERT_NE(pane, 0u);
      s.Require(s.WaitUntil(
          [&] {
            WinInvalidateRect(statusbar, nullptr, FALSE);
            WinQueryWindowPos(pane, &swp);
            return swp.x == 5 && swp.cx == (rcl.xRight - 2) - 2 - 6;
          },
          "the status pane following the client's width"));
    }
  });
  ExpectRan(r);
}

TEST(MainWindow, MenuHelpLinesInTheStatusBar) {
  StartOptions start = StartedBefore();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND client = s.MainClient();
    struct {
      USHORT item;
      const char* line;
    } cases[] = {
        {201, "Add files to an archive"}, {104, "Exit Cratewise"}, {403, "Product information"},
        {999, ""}, {0, ""},
    };
    for (const auto& c : cases) {
      MRESULT mr = 0;
      OnProgramThread(s, [&] { mr = WinSendMsg(client, WM_MENUSELECT, MPFROM2SHORT(c.item, 0), 0); });
      EXPECT_EQ(LONGFROMMR(mr), 1u);
      s.Require(s.WaitForStatus(c.line));
    }
  });
  ExpectRan(r);
}

TEST(Help, IntroductionFromF1TheMenuAndTheToolbar) {
  StartOptions start = StartedBefore();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    s.Require(s.Key("F1", s.MainClient()));
    s.Require(s.WaitUntil([&] { return s.HelpPanels().size() == 1; }, "help from F1"));
    s.Require(s.Command(IDM_HELPINTRO));
    s.Require(s.WaitUntil([&] { return s.HelpPanels().size() == 2; }, "help from the menu"));
    s.Require(s.PressToolbar(5));
    s.Require(s.WaitUntil([&] { return s.HelpPanels().size() == 3; }, "help from the toolbar"));
    EXPECT_EQ(s.HelpPanels(), (std::vector<int>{1, 1, 1}));
  });
  ExpectRan(r);
}

TEST(Help, MissingLibraryIsReportedAndHelpIsUnavailable) {
  ProgramDir dir({"Kestro.hlp"}, {});
  StartOptions start = StartedBefore();
  start.installDir = dir.Path();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForBox("Unable to initialize Help!"));
    s.Require(s.WaitForStatus("Ready"));
    s.Require(s.Command(IDM_HELPINTRO));
    s.Require(s.WaitForBox("Help not available."));
    EXPECT_TRUE(s.HelpPanels().empty());
  });
  ExpectRan(r);
}

TEST(Help, MissingDosSupportProgramIsReportedOnce) {
  ProgramDir dir({"Vornix.exe"}, {});
  StartOptions start = StartedBefore();
  start.installDir = dir.Path();
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    int seen = 0;
    for (const Box& box : s.Boxes()) seen += box.text == "The DOS support program could not be found.";
    EXPECT_EQ(seen, 1);
  });
  ExpectRan(r);
}

// A box shown at start-up runs its own loop, where the worker's ready
// message may arrive before the command-line archive is stored: the archive
// is listed all the same.
struct StartBoxCase {
  const char* name;
  const char* missing;
  const char* box;
};

class StartUpBox : public ::testing::TestWithParam<StartBoxCase> {};

TEST_P(StartUpBox, StillListsTheCommandLineArchive) {
  ProgramDir dir({GetParam().missing}, {});
  StartOptions start = StartedBefore();
  start.installDir = dir.Path();
  start.args = {"C:\\ARC\\BACKUP.ZIP"};
  start.files["C:\\ARC\\BACKUP.ZIP"] = MakeZip(kMembers);
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForBox(GetParam().box));
    s.Require(s.WaitForList({"ReadMe.TXT", "src/Main.c", "docs/a b.txt"}));
    s.Require(s.WaitForStatus("Ready"));
    EXPECT_EQ(s.Title(), "Cratewise [c:\\arc\\backup.zip]");
  });
  ExpectRan(r);
}

// The harness answers a box without running its loop, so the order a real
// box can bring about is made here: the worker is ready before start-up has
// stored the archive. Storing it then still opens it.
TEST(MainWindow, ArchiveStoredAfterTheWorkerWasReadyIsOpened) {
  StartOptions start = StartedBefore();
  start.files["C:\\ARC\\BACKUP.ZIP"] = MakeZip(kMembers);
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND client = s.MainClient();
    OnProgramThread(s, [&] {
      PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
      snprintf(pInfo->szArchive, sizeof(pInfo->szArchive), "%s", "C:\\ARC\\BACKUP.ZIP");
      ShellReady(pInfo);
    });
    s.Require(s.WaitForList({"ReadMe.TXT", "src/Main.c", "docs/a b.txt"}));
    s.Require(s.WaitForTitle("Cratewise [c:\\arc\\backup.zip]"));
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StartUpBox,
    ::testing::Values(StartBoxCase{"NoDosSupport", "Vornix.exe",
                                   "The DOS support program could not be found."},
                      StartBoxCase{"NoHelpLibrary", "Kestro.hlp", "Unable to initialize Help!"}),
    [](const auto& info) { return std::string(info.param.name); });

// An archiver that lists nothing and holds on until the test lets it go:
// it marks itself running, then waits for a release file beside the archive.
const std::string kHoldingArchiver = kestro_test::HoldingArchiver("", "echo released\n");

TEST(Shutdown, ExitWhileAnArchiverRunsEndsAfterTheRun) {
  ProgramDir dir({}, {{"holder", kHoldingArchiver}});
  StartOptions start = StartedBefore();
  start.installDir = dir.Path();
  start.files["P:\\Kestro.ini"] = ProfileText({{"Zipper", "P:\\holder"}});
  start.files["C:\\ARC\\SLOW.ZIP"] = MakeZip(kMembers);
  start.args = {"C:\\ARC\\SLOW.ZIP"};
  bool sawClosingWithWindow = false;
  TID tidWorker = 0;
  RunResult r = RunProgram(start, [&](Session& s) {
    std::string archive = s.HostPath("C:\\ARC\\SLOW.ZIP");
    HWND client = s.MainClient();
    OnProgramThread(s, [&] {
      tidWorker = ((PMAININFO)WinQueryWindowPtr(client, QWL_USER))->tidObject;
    });
    Check running = s.WaitUntil([&] { return std::ifstream(archive + ".running").good(); },
                                "the archiver running");
    if (!running) running.what += "\n" + s.Dump() + "\ncapture: " + s.ReadFile("C:\\fv.cap");
    s.Require(running);
    s.Require(s.Command(IDM_EXIT));
    s.Require(s.WaitForStatus("Closing"));
    sawClosingWithWindow = s.MainFrame() != 0 && !s.Title().empty();
    std::ofstream(archive + ".release") << "go\n";
    // The run is finished, not cut short: its result (its output is no
    // listing) is still reported.
    s.Require(s.WaitForBox("Unable to build file list."));
  });
  EXPECT_TRUE(sawClosingWithWindow);
  ExpectRan(r);
  // The program waited for its worker: the thread has ended and been joined.
  ASSERT_NE(tidWorker, 0u);
  EXPECT_EQ(DosWaitThread(&tidWorker, DCWW_NOWAIT), (APIRET)ERROR_INVALID_THREADID);
}

// Like the holder above, and it notes each run in a log beside the archive.
const std::string kLoggingHolder =
    kestro_test::HoldingArchiver("echo run >> \"$archive.log\"\n", "echo released\n");

// Requests queued before an Exit still run, with the archiver the settings
// name: the settings stay readable until the worker has finished. Queued by
// the client (an Add's re-listing) or posted bare, as the protocol allows.
class QueuedBeforeExit : public ::testing::TestWithParam<bool> {};

TEST_P(QueuedBeforeExit, RunsWithTheSettings) {
  const bool fBare = GetParam();
  ProgramDir dir({}, {{"holder", kLoggingHolder}});
  StartOptions start = StartedBefore();
  start.installDir = dir.Path();
  start.files["P:\\Kestro.ini"] = ProfileText({{"Zipper", "P:\\holder"}});
  start.files["C:\\ARC\\SLOW.ZIP"] = MakeZip(kMembers);
  start.args = {"C:\\ARC\\SLOW.ZIP"};
  RunResult r = RunProgram(start, [&](Session& s) {
    std::string archive = s.HostPath("C:\\ARC\\SLOW.ZIP");
    s.Require(s.WaitUntil([&] { return std::ifstream(archive + ".running").good(); },
                          "the archiver running"));
    HWND client = s.MainClient();
    OnProgramThread(s, [&] {
      PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
      if (fBare) {
        WinPostMsg(pInfo->hWndObject, UM_DOOPERATION, MPFROMSHORT(IDM_OPEN), 0);
      } else {
        WinSendMsg(client, UM_OPERATIONDONE, MPFROMSHORT(IDM_ADD), 0);
      }
    });
    s.Require(s.Command(IDM_EXIT));
    s.Require(s.WaitForStatus("Closing"));
    std::ofstream(archive + ".release") << "go\n";
    s.Require(s.WaitUntil(
        [&] {
          std::ifstream log(archive + ".log");
          std::string line;
          int runs = 0;
          while (std::getline(log, line)) runs += line == "run";
          return runs == 2;
        },
        "both listings run by the configured archiver"));
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(Shutdown, QueuedBeforeExit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Bare" : "ByTheClient"; });

// The worker's "extracted" result, as an extraction into dir would send it.
void ReportExtraction(Session& s, const std::string& dir) {
  HWND client = s.MainClient();
  OnProgramThread(s, [&] {
    PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
    // The status goes back to "Ready" only once the result has been handled.
    WinSetWindowText(pInfo->hWndStatusText, "Extracting files...");
    snprintf(pInfo->szExtractDir, sizeof(pInfo->szExtractDir), "%s", dir.c_str());
    WinPostMsg(client, UM_OPERATIONDONE, MPFROMSHORT(IDM_EXTRACT), 0);
  });
}

struct FolderCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> profile;
  std::string extractDir;
  bool linked;
};

class ExtractionFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ExtractionFolder, OnTheDesktopAsTheSettingSays) {
  const FolderCase& c = GetParam();
  StartOptions start = StartedBefore();
  start.args = {"C:\\ARC\\BACKUP.ZIP"};
  start.files["C:\\ARC\\BACKUP.ZIP"] = MakeZip(kMembers);
  start.folders = {"C:\\EXTRACT"};
  if (!c.profile.empty()) start.files["P:\\Kestro.ini"] = ProfileText(c.profile);
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList({"ReadMe.TXT", "src/Main.c", "docs/a b.txt"}));
    s.ForgetBoxes();
    ReportExtraction(s, c.extractDir);
    s.Require(s.WaitForStatus("Ready"));
    if (c.linked) {
      Check linked = s.WaitUntil([&] { return s.DesktopLinks().size() == 1; }, "a desktop link");
      if (!linked) linked.what += "\n" + s.Dump();
      s.Require(linked);
      EXPECT_NE(s.DesktopLinks()[0].find("Contents of c:\\arc\\backup.zip"), std::string::npos)
          << s.DesktopLinks()[0];
      EXPECT_EQ(s.OpenedFolders().size(), 1u);
    } else {
      EXPECT_TRUE(s.DesktopLinks().empty());
    }
    // A path too long for the setup text is refused, never cut.
    EXPECT_EQ(HasBox(s, "Unable to create folder."), c.extractDir.size() > 80);
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ExtractionFolder,
    ::testing::Values(FolderCase{"AbsentMeansYes", {}, "C:\\EXTRACT", true},
                      FolderCase{"Zero", {{"CreateFolder", "0"}}, "C:\\EXTRACT", false},
                      FolderCase{"TooLong", {}, "C:\\" + std::string(90, 'x'), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder's title "Contents of %s" and setup "SHADOWID=%s;OPEN=DEFAULT"
// each fit 99 characters: an archive path of 87 and a directory of 77 are
// the longest taken; one more is refused, never cut.
TEST(ExtractionFolderLimits, LongestTextsFitOneMoreIsRefused) {
  struct {
    size_t cchArchive;
    size_t cchDir;
    bool linked;
  } cases[] = {{87, 77, true}, {88, 20, false}, {20, 78, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cchArchive) + " / " + std::to_string(c.cchDir));
    std::string archive = "C:\\" + std::string(c.cchArchive - 7, 'a') + ".zip";
    std::string dir = "C:\\" + std::string(c.cchDir - 3, 'x');
    StartOptions start = StartedBefore();
    start.args = {archive};
    start.files[archive] = MakeZip(kMembers);
    start.folders = {dir};
    RunResult r = RunProgram(start, [&](Session& s) {
      s.Require(s.WaitForList({"ReadMe.TXT", "src/Main.c", "docs/a b.txt"}));
      s.ForgetBoxes();
      ReportExtraction(s, dir);
      s.Require(s.WaitForStatus("Ready"));
      if (c.linked) {
        s.Require(s.WaitUntil([&] { return s.DesktopLinks().size() == 1; }, "a desktop link"));
        std::string title = "Contents of c" + archive.substr(1);
        EXPECT_NE(s.DesktopLinks()[0].find(title), std::string::npos) << s.DesktopLinks()[0];
      } else {
        s.Require(s.WaitForBox("Unable to create folder."));
        EXPECT_TRUE(s.DesktopLinks().empty());
      }
    });
    ExpectRan(r);
  }
}

TEST(Shutdown, SystemShutdownAlsoEndsTheWorker) {
  StartOptions start = StartedBefore();
  TID tidWorker = 0;
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND client = s.MainClient();
    OnProgramThread(s, [&] {
      tidWorker = ((PMAININFO)WinQueryWindowPtr(client, QWL_USER))->tidObject;
    });
    os2p::win::PostSystemShutdown();
    // The program ends by itself: the harness's own close is never needed.
    s.Require(s.WaitUntil([&] { return s.MainFrame() == 0 || !WinIsWindow(0, s.MainFrame()); },
                          "the program ending"));
  });
  ExpectRan(r);
  ASSERT_NE(tidWorker, 0u);
  EXPECT_EQ(DosWaitThread(&tidWorker, DCWW_NOWAIT), (APIRET)ERROR_INVALID_THREADID);
}

}  // namespace
