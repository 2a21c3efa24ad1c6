// Dialogs on the headless host, with items of the test's own class: the
// layout in dialog units, WM_INITDLG, the modal loop and its owner, and the
// keys of the default dialog procedure.
#include "coretest.h"

using namespace wintest;

namespace {

constexpr ULONG kDialog = 300;

// An item hands the keys it does not use to its owner, as controls do.
MRESULT EXPENTRY DlgItemProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR) return WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct InitSeen {
  PVOID params = nullptr;
  int count = 0;
} g_init;

MRESULT EXPENTRY DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    g_init.params = mp2;
    ++g_init.count;
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WinRegisterClass(Hab(), "DlgItem", DlgItemProc, 0, 0));
    g_init = InitSeen{};
  }
};

std::vector<LONG> PlaceOf(HWND hwnd) {
  SWP s;
  WinQueryWindowPos(hwnd, &s);
  return {s.x, s.y, s.cx, s.cy};
}

TEST_F(Dialogs, PlacedInDialogUnitsOfItsFontAndGrownToHoldItsItems) {
  // The host's font is 8 x 16 pixels: a dialog unit is 2 x 2.
  int token = 0;
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, DlgProc, 0, kDialog, &token);
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(PlaceOf(dlg), (std::vector<LONG>{20, 40, 200, 184}))
      << "50 units high, grown to 92: item 13 reaches 90, and 2 more";
  EXPECT_EQ(PlaceOf(WinWindowFromID(dlg, 10)), (std::vector<LONG>{8, 60, 80, 20}));
  EXPECT_EQ(PlaceOf(WinWindowFromID(dlg, 13)), (std::vector<LONG>{100, 60, 80, 120}));
  EXPECT_EQ(g_init.count, 1);
  EXPECT_EQ(g_init.params, &token);
  EXPECT_TRUE(WinIsWindowVisible(dlg));
  EXPECT_TRUE(Host().WidgetOf(dlg).visible);
  WinDestroyWindow(dlg);
}

TEST_F(Dialogs, TabMnemonicsAndEscInsideTheModalLoopWithItsOwnerDisabled) {
  ULONG fcf = FCF_TITLEBAR;
  WinRegisterClass(Hab(), "OwnerClient", RecordingProc, 0, 0);
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "OwnerClient", "Owner", 0, 0, 1, &client);
  ASSERT_NE(frame, 0u);
  std::vector<int> focus;
  bool ownerDisabled = false;
  WhenDialogRuns([&](HWND dlg) {
    ownerDisabled = !WinIsWindowEnabled(frame);
    focus.push_back(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID));  // 10: the first tab stop
    auto press = [&](USHORT fs, USHORT ch, USHORT vk) {
      PressKey(WinQueryFocus(HWND_DESKTOP), fs, ch, vk);
      focus.push_back(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID));
    };
    press(0, 0, VK_TAB);      // 11
    press(0, 0, VK_TAB);      // 13: 12 is no tab stop
    press(0, 0, VK_TAB);      // 10: round again
    press(0, 0, VK_BACKTAB);  // 13
    WinEnableWindow(WinWindowFromID(dlg, 11), FALSE);
    press(0, 0, VK_BACKTAB);  // 10: a disabled item is passed over
    press(0, 'o', 0);         // 10: the mnemonic of a disabled item does nothing
    press(0, 'l', 0);         // 13
    press(KC_ALT, 'n', 0);    // 10
    PressKey(WinQueryFocus(HWND_DESKTOP), 0, 0, VK_ESC);
  });
  ULONG r = WinDlgBox(HWND_DESKTOP, client, DlgProc, 0, kDialog, nullptr);
  EXPECT_EQ(r, ULONG(DID_CANCEL));
  EXPECT_EQ(focus, (std::vector<int>{10, 11, 13, 10, 13, 10, 10, 13, 10}));
  EXPECT_TRUE(ownerDisabled) << "the owner's frame is disabled while the dialog runs";
  EXPECT_TRUE(WinIsWindowEnabled(frame));
  WinDestroyWindow(frame);
}

TEST_F(Dialogs, AQuitEndsItUnconfirmedAndAMissingTemplateIsAnError) {
  WhenDialogRuns([](HWND) { WinPostMsg(0, WM_QUIT, 0, 0); });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, DlgProc, 0, kDialog, nullptr), 0u)
      << "0, not DID_CANCEL, which a caller could take for an answer";
  QMSG q;
  EXPECT_TRUE(WinPeekMsg(Hab(), &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the WM_QUIT is left for the outer loop";
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, DlgProc, 0, 4711, nullptr), ULONG(DID_ERROR));
  EXPECT_EQ(g_init.count, 1);
}

}  // namespace
