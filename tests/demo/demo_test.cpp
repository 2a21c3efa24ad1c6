// The demonstration program driven offscreen by the harness: each behaviour
// of the windowing layer once, through what a user does and sees.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <filesystem>

#include "demo.h"
#include "harness.h"
#include "helpmgr_hook.h"
#include "os2.h"
#include "qtwin.h"

using namespace os2p::testing;

namespace {

StartOptions DemoStart() {
  StartOptions start;
  start.program = "demo";
  start.installDir = OS2_DEMO_DIR;  // DEMO.HLP lies beside the program
  start.files["C:\\DOCS\\A.TXT"] = "alpha\n";
  start.files["C:\\DOCS\\B.TXT"] = "beta\n";
  return start;
}

// Runs script against the demo; a failed Require fails the test with its line.
RunResult RunDemo(const std::function<void(Session&)>& script, StartOptions start = DemoStart()) {
  RunResult result = RunProgram(start, script);
  EXPECT_TRUE(result.scriptOk) << result.failure;
  return result;
}

TEST(Demo, MenuCommandAsksTheFileDialogAndShowsTheChoice) {
  RunDemo([](Session& s) {
    s.AnswerNextFileDialog("C:\\DOCS\\A.TXT");
    s.Require(s.Command(IDM_OPEN));
    s.Require(s.WaitForTitle("Demo - C:\\DOCS\\A.TXT"));
    s.AnswerNextFileDialog(std::nullopt);
    s.Require(s.Command(IDM_OPEN));
    s.Require(s.WaitUntil([&] { return s.FileDialogs().size() == 2; }, "second dialog"));
    EXPECT_EQ(s.Title(), "Demo - C:\\DOCS\\A.TXT");  // a cancelled dialog changes nothing
    s.AnswerNextFileDialog("B.TXT");  // relative to the current directory, C:\ .
    s.Require(s.Command(IDM_OPEN));
    s.Require(s.WaitForTitle("Demo - C:\\B.TXT"));
    auto dialogs = s.FileDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].title, "Open a File");
    EXPECT_EQ(dialogs[0].initial, "*.TXT");
    EXPECT_EQ(dialogs[0].flags, ULONG(FDS_OPEN_DIALOG | FDS_CENTER));
    EXPECT_EQ(dialogs[0].owner, s.MainClient());
    EXPECT_EQ(dialogs[1].chosen, "");
    EXPECT_TRUE(dialogs[2].answered);
  });
}

TEST(Demo, AcceleratorOpensTheDialogWhoseControlsReportBack) {
  RunDemo([](Session& s) {
    s.Require(s.Key("Ctrl+D"));
    s.Require(s.WaitForDialog("Demo Dialog"));
    HWND dialog = s.ActiveDialog();
    EXPECT_EQ(s.DialogField(DI_NOTES), "first line\nsecond line");
    EXPECT_TRUE(s.ButtonChecked(DI_RADIO1));
    s.Require(s.SetField(DI_NAME, "hello"));
    s.Require(s.SetChecked(DI_CHECK, true));
    s.Require(s.SetChecked(DI_RADIO2, true));
    EXPECT_FALSE(s.ButtonChecked(DI_RADIO1));  // one radio button of the group at a time
    s.Require(s.SelectItems({1}, s.FindWindow(dialog, "#7", DI_CHOICES)));
    // The file dialog opened from inside the dialog's modal loop.
    s.AnswerNextFileDialog("C:\\DOCS\\B.TXT");
    s.Require(s.PressButton(DI_BROWSE));
    s.Require(s.WaitUntil([&] { return s.DialogField(DI_NAME) == "C:\\DOCS\\B.TXT"; }, "browsed name"));
    s.Require(s.SetField(DI_NAME, "hello"));
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForTitle("Dialog: hello check=1 radio=2 choice=1"));
    s.Require(s.WaitForNoDialog());
    EXPECT_EQ(s.FileDialogs().back().owner, dialog);
  });
}

// The name field takes 20 characters from its user, however many are typed.
TEST(Demo, AFieldFilledLikeAUserHoldsNoMoreThanItsLimit) {
  RunDemo([](Session& s) {
    s.Require(s.Command(IDM_DIALOG));
    s.Require(s.WaitForDialog("Demo Dialog"));
    s.Require(s.SetField(DI_NAME, "abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(s.DialogField(DI_NAME), "abcdefghijklmnopqrst");
    s.Require(s.SetField(DI_NAME, "short"));
    EXPECT_EQ(s.DialogField(DI_NAME), "short") << "the old text is replaced";
    s.Require(s.SetField(DI_NAME, ""));
    EXPECT_EQ(s.DialogField(DI_NAME), "");
    s.Require(s.SetField(DI_NAME, "01234567890123456789XYZ"));
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForTitle("Dialog: 01234567890123456789 check=0 radio=1 choice=-1"));
  });
}

TEST(Demo, HelpButtonSendsHelpAndEscapeCancels) {
  RunDemo([](Session& s) {
    s.Require(s.Command(IDM_DIALOG));
    s.Require(s.WaitForDialog("Demo Dialog"));
    HWND dialog = s.ActiveDialog();
    s.Require(s.PressButton(DI_HELP));
    s.Require(s.WaitForBox("The dialog has no help."));
    EXPECT_EQ(s.Boxes()[0].owner, dialog);
    s.Require(s.SetField(DI_NAME, "not kept"));
    s.Require(s.Key("Esc"));
    s.Require(s.WaitForNoDialog());
    EXPECT_EQ(s.Title(), "Demo");
  });
}

TEST(Demo, WorkerThreadPostsResultsAndSetsTheStatusText) {
  RunDemo([](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    s.Require(s.Command(IDM_COUNT));
    s.Require(s.WaitForList({"result 1", "result 2", "result 3", "result 4", "result 5"}));
    s.Require(s.WaitForTitle("Worker done: 0 mismatches"));
    EXPECT_EQ(s.StatusText(), "Counted 5");
  });
}

// The item of the frame's menu bar that a user clicks for command id.
QAction* MenuItem(Session& s, USHORT id) {
  auto* bar = qobject_cast<QMenuBar*>(os2p::qt::WidgetOf(WinWindowFromID(s.MainFrame(), FID_MENU)));
  if (!bar) return nullptr;
  for (QAction* top : bar->actions())
    if (QMenu* menu = top->menu())
      for (QAction* item : menu->actions())
        if (item->data().toUInt() == id) return item;
  return nullptr;
}

// The program leaves the menu's selection messages to the window manager:
// choosing the item still brings its command.
TEST(Demo, ChoosingAMenuItemSendsItsCommand) {
  RunDemo([](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    bool chosen = false;
    s.Require(s.WaitUntil([&] {
      QAction* count = MenuItem(s, IDM_COUNT);
      if (count && !chosen) {
        count->trigger();
        chosen = true;
      }
      return chosen;
    }, "the Count menu item"));
    s.Require(s.WaitForList({"result 1", "result 2", "result 3", "result 4", "result 5"}));
  });
}

// PM point (x, y) of a window's widget, read from what it shows.
QColor PixelOf(Session& s, HWND hwnd, int x, int y) {
  QColor color;
  s.WaitUntil([&] {
    QWidget* widget = os2p::qt::WidgetOf(hwnd);
    if (!widget) return false;
    QImage image = widget->grab().toImage();
    color = image.pixelColor(x, os2p::qt::ToQtY(y, image.height()));
    return true;
  }, "a picture of the window");
  return color;
}

TEST(Demo, ToolbarIsPaintedWithGpiAndPressingAButtonSendsItsCommand) {
  RunDemo([](Session& s) {
    HWND toolbar = 0;
    s.Require(s.WaitUntil([&] { return (toolbar = s.FindWindow(0, "ToolbarClass")) != 0; }, "toolbar"));
    // Outline black, the bitmap (20 by 18, loaded stretched to 18 by 18:
    // blue, its red pixel at the lower left) at x + 2, 7, the background in
    // the menu colour.
    EXPECT_EQ(PixelOf(s, toolbar, TOOL_BEEP_X, 15), QColor(0, 0, 0));
    EXPECT_EQ(PixelOf(s, toolbar, TOOL_BEEP_X + 10, 15), QColor(0, 0, 255));
    EXPECT_EQ(PixelOf(s, toolbar, TOOL_BEEP_X + 2, 7), QColor(255, 0, 0));
    EXPECT_EQ(PixelOf(s, toolbar, TOOL_BEEP_X + 19, 15), QColor(0, 0, 255));
    EXPECT_NE(PixelOf(s, toolbar, TOOL_BEEP_X + 20, 15), QColor(0, 0, 255));  // stretched to 18
    EXPECT_EQ(PixelOf(s, toolbar, 33, 15), QColor(204, 204, 204));
    EXPECT_EQ(PixelOf(s, toolbar, 33, 0), QColor(128, 128, 128));  // the dark bottom line
    // Held down, the button is drawn pressed at once through WinGetPS: the
    // picture one pixel to the right.
    s.Require(s.MouseDown(toolbar, TOOL_BEEP_X + 11, 16));
    s.Require(s.WaitUntil([&] {
      QWidget* widget = os2p::qt::WidgetOf(toolbar);
      QImage image = widget->grab().toImage();
      return image.pixelColor(TOOL_BEEP_X + 3, os2p::qt::ToQtY(7, image.height())) == QColor(255, 0, 0);
    }, "the pressed picture"));
    EXPECT_TRUE(s.Beeps().empty());  // a push button acts on release
    s.Require(s.MouseUp(toolbar, TOOL_BEEP_X + 11, 16));
    s.Require(s.WaitUntil([&] { return !s.Beeps().empty(); }, "a beep"));
    EXPECT_EQ(PixelOf(s, toolbar, TOOL_BEEP_X + 2, 7), QColor(255, 0, 0));  // up again
    EXPECT_EQ(s.Beeps(), (std::vector<std::pair<ULONG, ULONG>>{{440, 50}}));
    s.Require(s.PressToolbar(TOOL_COUNT_X));
    s.Require(s.WaitForTitle("Worker done: 0 mismatches"));
  });
}

TEST(Demo, SubclassedListTakesButton2AndDragsTheSelectionOut) {
  RunDemo([](Session& s) {
    s.Require(s.Command(IDM_COUNT));
    s.Require(s.WaitForList({"result 1", "result 2", "result 3", "result 4", "result 5"}));
    s.Require(s.SelectItems({1, 3}));
    HWND list = s.FindWindow(s.MainClient(), "#7");
    s.Require(s.Click(list, 20, 20, 2));
    s.Require(s.WaitForDrag());
    EXPECT_EQ(s.Title(), "Button 2 on the list");
    DragSeen drag = s.Drags()[0];
    EXPECT_EQ(drag.source, s.MainClient());
    EXPECT_EQ(drag.terminateButton, VK_BUTTON2);
    ASSERT_EQ(drag.items.size(), 2u);
    EXPECT_EQ(drag.items[0].source, "result 2");
    EXPECT_EQ(drag.items[1].source, "result 4");
    EXPECT_EQ(drag.items[1].target, "result 4");
    EXPECT_EQ(drag.items[0].container, "C:\\DOCS\\");
    EXPECT_EQ(drag.items[0].rmf, "<DRM_OS2FILE,DRF_UNKNOWN>");
    EXPECT_EQ(drag.items[0].supportedOps, DO_MOVEABLE);
    // Dropped back on its own window, the drag is ignored there.
    s.CompleteNextDragOn(s.MainClient());
    s.Require(s.Click(list, 20, 20, 2));
    s.Require(s.WaitUntil([&] { return s.Drags().size() == 2; }, "second drag"));
    EXPECT_EQ(s.ListItems().size(), 5u);
  });
}

TEST(Demo, DroppedFilesArriveAsDosPaths) {
  RunDemo([](Session& s) {
    s.Require(s.DropFiles({"C:\\DOCS\\A.TXT", "C:\\DOCS\\B.TXT"}));
    s.Require(s.WaitForList({"C:\\DOCS\\A.TXT", "C:\\DOCS\\B.TXT"}));
  });
}

// Sends a command and returns once the program has handled it: a posted
// command could still be queued when the drop arrives.
void CommandHandled(Session& s, USHORT id) {
  HWND client = s.MainClient();
  s.Require(s.WaitUntil([&] {
    WinSendMsg(client, WM_COMMAND, MPFROMSHORT(id), 0);
    return true;
  }, "the command handled"));
}

TEST(Demo, ARefusedDropNeverArrives) {
  RunDemo([](Session& s) {
    CommandHandled(s, IDM_REFUSEDROPS);
    Check refused = s.DropFiles({"C:\\DOCS\\A.TXT"});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.what, "drop refused by the target");
    CommandHandled(s, IDM_REFUSEDROPS);
    s.Require(s.DropFiles({"C:\\DOCS\\B.TXT"}));
    s.Require(s.WaitForList({"C:\\DOCS\\B.TXT"}));  // and not A.TXT before it
  });
}

TEST(Demo, ABoxNobodyAnsweredGetsItsFirstButton) {
  RunResult result = RunDemo([](Session& s) {
    s.Require(s.Command(IDM_EXIT));  // "Really quit?" Yes is its first button
    s.Require(s.WaitUntil([&] { return s.MainFrame() == 0; }, "the program gone"));
    auto boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].answered);
    EXPECT_EQ(boxes[0].answer, ULONG(MBID_YES));
  });
  EXPECT_EQ(result.exitCode, 0);
}

TEST(Demo, QuestionAnsweredNoKeepsTheProgramAndYesEndsIt) {
  RunResult result = RunDemo([](Session& s) {
    s.AnswerNextBox(MBID_NO);
    s.Require(s.Command(IDM_EXIT));
    s.Require(s.WaitForBox("Really quit?"));
    Box box = s.Boxes()[0];
    EXPECT_EQ(box.caption, "Demo");
    EXPECT_EQ(box.style, ULONG(MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE));
    EXPECT_EQ(box.owner, s.MainClient());
    EXPECT_EQ(box.answer, ULONG(MBID_NO));
    s.Require(s.Command(IDM_BEEP));  // still running
    s.Require(s.WaitUntil([&] { return s.Beeps().size() == 1; }, "a beep"));
    s.AnswerNextBox(MBID_YES);
    s.Require(s.Command(IDM_EXIT));
    s.Require(s.WaitUntil([&] { return s.MainFrame() == 0; }, "the program gone"));
  });
  EXPECT_EQ(result.exitCode, 0);
}

// A box the worker thread shows is recorded and answered like one of the
// main thread, scripted or not, and the worker goes on with the answer.
TEST(Demo, ABoxOfTheWorkerThreadIsRecordedAndAnswered) {
  RunDemo([](Session& s) {
    s.AnswerNextBox(MBID_NO);
    s.Require(s.Command(IDM_ASK));
    s.Require(s.WaitForTitle("Worker asked: " + std::to_string(MBID_NO)));
    s.Require(s.WaitForStatus("Answer " + std::to_string(MBID_NO)));
    s.Require(s.Command(IDM_ASK));  // nobody answers this one
    s.Require(s.WaitForTitle("Worker asked: " + std::to_string(MBID_YES)));
    auto boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& box : boxes) {
      EXPECT_EQ(box.text, "Go on with the work?");
      EXPECT_EQ(box.caption, "Worker");
      EXPECT_EQ(box.owner, s.MainClient());
      EXPECT_EQ(box.style, ULONG(MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE));
    }
    EXPECT_TRUE(boxes[0].answered);
    EXPECT_EQ(boxes[0].answer, ULONG(MBID_NO));
    EXPECT_FALSE(boxes[1].answered) << "the harness answered it, not the script";
    EXPECT_EQ(boxes[1].answer, ULONG(MBID_YES));
  });
}

TEST(Demo, HelpPanelShownByNumberInAHelpWindow) {
  RunDemo([](Session& s) {
    s.Require(s.Key("F1"));
    s.Require(s.WaitForHelp(1));
    auto shown = os2p::help::ShownPanels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].windowTitle, "Demo Help - Using the demo");
    EXPECT_NE(shown[0].text.find("Actions menu"), std::string::npos);
    EXPECT_EQ(os2p::help::OpenHelpWindows(), 1);
  });
}

TEST(Demo, WithoutItsHelpLibraryHelpIsNotAvailable) {
  StartOptions start = DemoStart();
  auto empty = std::filesystem::temp_directory_path() / ("demo-nohelp." + std::to_string(getpid()));
  std::filesystem::create_directories(empty);
  start.installDir = empty.string();
  RunDemo([](Session& s) {
    s.Require(s.Command(IDM_HELPINDEX));
    s.Require(s.WaitForBox("Help not available."));
    EXPECT_TRUE(s.HelpPanels().empty());
  }, start);
  std::filesystem::remove_all(empty);
}

TEST(Demo, DesktopShadowLinksTheFolderAndOpensIt) {
  RunDemo([](Session& s) {
    s.Require(s.Command(IDM_SHADOW));
    std::string folder = s.HostPath("C:\\DOCS");
    s.Require(s.WaitUntil([&] {
      auto links = s.DesktopLinks();
      return links.size() == 1 && links[0] == "Demo folder -> " + folder;
    }, "the desktop link"));
    EXPECT_EQ(s.OpenedFolders(), std::vector<std::string>{folder});
    EXPECT_TRUE(s.Boxes().empty());
  });
}

TEST(Demo, TenThousandTextsFromTheWorkerArriveInOrderWhileTheToolbarPaints) {
  RunDemo([](Session& s) {
    s.SetDeadline(std::chrono::seconds(120));
    s.Require(s.Command(IDM_STRESS));
    // Each text was in place when its call returned, and the pane's own
    // thread received them all, in order: the demo counts any other.
    s.Require(s.WaitForTitle("Worker done: 0 mismatches"));
    EXPECT_EQ(s.StatusText(), std::to_string(STRESS_TEXTS));
    // What is on the screen is the last one.
    HWND pane = s.FindWindow(0, "#5", ID_PANE);
    s.Require(s.WaitUntil([&] {
      auto* label = qobject_cast<QLabel*>(os2p::qt::WidgetOf(pane));
      return label && label->text() == QString::number(STRESS_TEXTS);
    }, "the last text shown"));
  });
}

}  // namespace
