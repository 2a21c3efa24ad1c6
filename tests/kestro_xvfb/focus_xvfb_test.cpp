// The keyboard focus of the program's dialogs on a real X server (Xvfb, no
// window manager), driven with the mouse and keyboard through XTest as a
// user's hand drives them, while the harness reads what the program holds.
// Each dialog here opens from a toolbar button, which holds the pointer from
// its press until its command is done: a click into one of the dialog's
// entry fields must reach that field, the X keyboard focus must stay on the
// dialog, and what is typed then must land in the field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "pinfo.h"

#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "qtwin.h"
#include "xdisplay.h"
#include "xpointer.h"

using namespace os2p::testing;
using kestro_test::ExpectRan;
using kestro_test::MakeZip;
using kestro_test::OnProgramThread;
using kestro_test::StartedBefore;

namespace {

constexpr int kLeftButton = 1;

struct ToolbarDialog {
  const char* name;
  LONG buttonX;  // the button's left edge in the main window's toolbar
  const char* title;
  USHORT entry;  // an entry field of the dialog
};

void PrintTo(const ToolbarDialog& d, std::ostream* os) { *os << d.name; }

class DialogFocusOnXvfb : public ::testing::TestWithParam<ToolbarDialog> {
 protected:
  // One X server for the process: Qt's application, made by the first run,
  // stays connected to it.
  static void SetUpTestSuite() {
    server_ = new kestro_xvfb::XvfbServer;
    server_->EndWithLastClient();
    if (!server_->Start(1024, 768, serverError_)) {
      delete server_;
      server_ = nullptr;
      return;
    }
    setenv("DISPLAY", server_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  // The server stays until the process ends: the application is still
  // connected to it. It ends itself when the application's connection goes.

  void SetUp() override {
    ASSERT_NE(server_, nullptr) << serverError_;
    std::string error;
    ASSERT_TRUE(x_.Connect(server_->Display(), error)) << error;
    ASSERT_TRUE(hand_.Connect(server_->Display(), error)) << error;
  }

  // The screen point (X coordinates, origin top left) of PM point x,y of hwnd.
  void ScreenPoint(Session& s, HWND hwnd, LONG x, LONG y, int* sx, int* sy) {
    OnProgramThread(s, [&] {
      POINTL p{x, y};
      WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
      RECTL screen;
      WinQueryWindowRect(HWND_DESKTOP, &screen);
      *sx = int(p.x);
      *sy = int(screen.yTop - 1 - p.y);
    });
  }

  bool ClickAt(int x, int y) {
    return hand_.MoveTo(x, y) && hand_.Press(kLeftButton) && hand_.Release(kLeftButton);
  }

  void Type(const std::string& text) {
    for (char c : text) ASSERT_TRUE(hand_.Type(x_.KeyCode(uint32_t(c)))) << c;
  }

  static uint32_t XWindowOf(Session& s, HWND hwnd) {
    uint32_t id = 0;
    OnProgramThread(s, [&] {
      if (QWidget* w = os2p::qt::WidgetOf(hwnd)) id = uint32_t(w->window()->winId());
    });
    return id;
  }

  static kestro_xvfb::XvfbServer* server_;
  static std::string serverError_;
  kestro_xvfb::XClient x_;
  dragdrop_xvfb::XPointer hand_;
};

kestro_xvfb::XvfbServer* DialogFocusOnXvfb::server_ = nullptr;
std::string DialogFocusOnXvfb::serverError_;

TEST_P(DialogFocusOnXvfb, AClickInAnEntryFieldTakesWhatIsTypedThere) {
  const ToolbarDialog& c = GetParam();
  StartOptions start = StartedBefore({{"OpenDir", "C:\\"}, {"ExtractDir", "C:\\"}});
  start.files["C:\\BOX.ZIP"] = MakeZip({{"one.txt", "one\n"}});
  start.args = {"C:\\BOX.ZIP"};
  ExpectRan(RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList({"one.txt"}));
    HWND toolbar = s.FindWindow(0, "ToolbarClass");
    ASSERT_TRUE(toolbar);
    int x = 0, y = 0;
    ScreenPoint(s, toolbar, c.buttonX + 11, 16, &x, &y);
    ASSERT_TRUE(ClickAt(x, y));
    s.Require(s.WaitForDialog(c.title));
    HWND dialog = s.ActiveDialog();
    HWND entry = WinWindowFromID(dialog, c.entry);
    ASSERT_TRUE(entry);
    uint32_t dialogWindow = XWindowOf(s, dialog);
    s.Require(s.WaitUntil([&] { return x_.InputFocus() == dialogWindow; },
                          "the X focus on the dialog once it runs"));
    s.Require(s.SetField(c.entry, "ab"));

    // Near the field's left edge: the caret goes before the text.
    RECTL field{};
    OnProgramThread(s, [&] { WinQueryWindowRect(entry, &field); });
    ScreenPoint(s, entry, 3, field.yTop / 2, &x, &y);
    ASSERT_TRUE(ClickAt(x, y));
    auto caret = [&] {
      MRESULT sel = WinSendMsg(entry, EM_QUERYSEL, 0, 0);
      return SHORT1FROMMR(sel);
    };
    s.Require(s.WaitUntil([&] { return caret() == 0; }, "the click puts the caret before \"ab\""));
    EXPECT_EQ(x_.InputFocus(), dialogWindow) << "the X focus left the dialog";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
    Type("zq");
    std::string typed;
    s.Require(s.WaitUntil(
        [&] {
          char text[64] = "";
          WinQueryWindowText(entry, sizeof text, text);
          typed = text;
          return typed == "zqab";
        },
        "\"zq\" typed into the field before \"ab\""));
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
  }));
}

#ifndef FOCUS_OWNER_TEST
INSTANTIATE_TEST_SUITE_P(
    FromTheToolbar, DialogFocusOnXvfb,
    ::testing::Values(ToolbarDialog{"Add", 121, "Add Files to archive", 3},
                      ToolbarDialog{"Delete", 145, "Delete files from archive", 5},
                      ToolbarDialog{"Extract", 193, "Extract files from archive", 7},
                      ToolbarDialog{"New", 39, "New archive", 9}),
    [](const ::testing::TestParamInfo<ToolbarDialog>& info) { return std::string(info.param.name); });
#endif

// What a dialog that runs does with the keys: a click on the main window
// under it (disabled) hands the keyboard back to the dialog, and when the
// dialog ends the main window's list has the keys again.
// It runs in a process of its own (kestro_focus_owner_xvfb_test): a
// program run in the same process after it took no toolbar click, and one
// run before it left the next without the X focus (a state of Qt's
// application, which outlives a run; the program, one to a process, is
// not affected).
class MainWindowUnderADialog : public DialogFocusOnXvfb {};

TEST_P(MainWindowUnderADialog, KeepsNoKeysAndGetsThemBackAfterwards) {
  StartOptions start = StartedBefore({{"OpenDir", "C:\\"}, {"ExtractDir", "C:\\"}});
  start.files["C:\\BOX.ZIP"] = MakeZip({{"one.txt", "one\n"}, {"two.txt", "two\n"}});
  start.args = {"C:\\BOX.ZIP"};
  ExpectRan(RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList({"one.txt", "two.txt"}));
    HWND list = s.FindWindow(s.MainClient(), "#7");
    ASSERT_TRUE(list);
    s.Require(s.WaitUntil([&] { return x_.InputFocus() == XWindowOf(s, list); },
                          "the X focus on the main window"));
    Type(" ");
    s.Require(s.WaitUntil([&] { return s.ListSelection() == std::vector<int>{0}; },
                          "Space selects the first entry"));

    // Every window Qt is told has the keyboard, in order.
    std::vector<QWindow*> focused;
    QObject* watch = nullptr;
    OnProgramThread(s, [&] {
      watch = new QObject;
      QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch,
                       [&focused](QWindow* w) { focused.push_back(w); });
    });
    s.Require(s.Command(IDM_NEW));
    s.Require(s.WaitForDialog("New archive"));
    HWND dialog = s.ActiveDialog();
    HWND entry = WinWindowFromID(dialog, 9);
    uint32_t dialogWindow = XWindowOf(s, dialog);
    QWindow* mainWindow = nullptr;
    OnProgramThread(s, [&] { mainWindow = os2p::qt::WidgetOf(list)->window()->windowHandle(); });
    s.Require(s.WaitUntil([&] { return x_.InputFocus() == dialogWindow; }, "the X focus on the dialog"));

    // Its top right corner, which the dialog leaves free.
    RECTL listRect{};
    OnProgramThread(s, [&] { WinQueryWindowRect(list, &listRect); });
    int x = 0, y = 0;
    ScreenPoint(s, list, listRect.xRight - 10, listRect.yTop - 10, &x, &y);
    ASSERT_TRUE(ClickAt(x, y));
    s.Require(s.WaitUntil(
        [&] { return std::find(focused.begin(), focused.end(), mainWindow) != focused.end(); },
        "the click on the main window gives it the focus for a moment"));
    s.Require(s.WaitUntil([&] { return x_.InputFocus() == dialogWindow; },
                          "the X focus back on the dialog after a click on its owner"));
    Type("zq");
    s.Require(s.WaitUntil(
        [&] {
          char text[64] = "";
          WinQueryWindowText(entry, sizeof text, text);
          return std::string(text) == "zq";
        },
        "\"zq\" typed into the dialog's field"));
    OnProgramThread(s, [&] { delete watch; });

    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list) << "the focus back where it was";
    Type(" ");
    s.Require(s.WaitUntil([&] { return s.ListSelection().empty(); },
                          "Space on the list after the dialog takes the selection off again"));
  }));
}

#ifdef FOCUS_OWNER_TEST
INSTANTIATE_TEST_SUITE_P(New, MainWindowUnderADialog,
                         ::testing::Values(ToolbarDialog{"New", 39, "New archive", 9}));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DialogFocusOnXvfb);
#else
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MainWindowUnderADialog);
#endif

}  // namespace
