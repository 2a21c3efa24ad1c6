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

#include <QWidget>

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
    if (!server_->Start(1024, 768, serverError_)) {
      delete server_;
      server_ = nullptr;
      return;
    }
    setenv("DISPLAY", server_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  // The server stays until the process ends: the application is still
  // connected to it.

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

INSTANTIATE_TEST_SUITE_P(
    FromTheToolbar, DialogFocusOnXvfb,
    ::testing::Values(ToolbarDialog{"Add", 121, "Add Files to archive", 3},
                      ToolbarDialog{"Delete", 145, "Delete files from archive", 5},
                      ToolbarDialog{"Extract", 193, "Extract files from archive", 7},
                      ToolbarDialog{"New", 39, "New archive", 9}),
    [](const ::testing::TestParamInfo<ToolbarDialog>& info) { return std::string(info.param.name); });

}  // namespace
