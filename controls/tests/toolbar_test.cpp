// The toolbar on real windows: a parent in this thread's queue receives the
// commands that mouse messages on the toolbar produce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls.h"
#include "controls_fixture.h"

using namespace controls_test;

namespace {

// The window origin is the lower left corner, so a 32 high toolbar at the top of this 400 high
// parent sits at y = 400 - 32 = 368.
constexpr LONG kParentWidth = 640;
constexpr LONG kParentHeight = 400;
constexpr ULONG kButtonBitmap = 1;      // in this test's resources
constexpr ULONG kMissingBitmap = 4242;  // in no resources

// Each test gets its own parent with one toolbar in it. Mouse() drives the toolbar through the
// message queue, Commands() reads what the parent logged in Seen(), and Record() shows the
// toolbar's own state. Seen() outlives a single test, so it has to be emptied before each one.
class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WinRegisterToolbar(Hab()));
    parent_ = CreateParent(kParentWidth, kParentHeight);
    ASSERT_NE(parent_, 0u);
    // As the main window places it: its lower edge 32 below the parent's top.
    toolbar_ = CreateToolbar(parent_, 1, 0, kParentHeight - 32, 0, 32, SYSCLR_MENU);
    ASSERT_NE(toolbar_, 0u);
    // Cleared last, so that whatever the parent logged while the windows were being created does
    // not count as a result.
    Seen().clear();
  }
  void TearDown() override {
    // The capture belongs to the whole desktop: a test that stops between press and release would
    // otherwise leave it set for the next one.
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    // Destroying the parent takes its child toolbars with it, so toolbar_ needs no call of its
    // own.
    if (parent_) WinDestroyWindow(parent_);
  }

  // The toolbar keeps the pointer to its record in its window words at offset 0. It is asked for
  // anew at each use and means something only while the window exists.
  PTOOLBAR Record() const { return (PTOOLBAR)WinQueryWindowPtr(toolbar_, 0); }

  // Returns the new item's index. The items are 22 by 22 at y = 5, so x = 5 covers 5 to 27 and x =
  // 39 covers 39 to 61, which is what kOnFirst and kOnSecond rely on.
  LONG AddButton(PCSZ pszKind, ULONG ulCommand, LONG x, ULONG idBitmap = kButtonBitmap) {
    return Toolbar_AddItem(0, toolbar_, pszKind, ulCommand, x, 5, 22, 22, idBitmap, idBitmap, TRUE,
                           TRUE);
  }

  // Posts the mouse messages to the toolbar in order and waits until they
  // have all been handled.
  void Mouse(std::initializer_list<std::pair<ULONG, POINTL>> events) {
    // A failed ASSERT in a helper leaves only the helper: the test goes on after Mouse() and
    // reports the failure at its end.
    for (const auto& [msg, ptl] : events) {
      ASSERT_TRUE(WinPostMsg(toolbar_, msg, MPFROM2SHORT(ptl.x, ptl.y), 0));
    }
    ASSERT_TRUE(Settle(parent_));
  }

  // Picks the command ids out of the log in order of arrival. Other messages the parent logged are
  // passed over, so tests can compare the whole list.
  std::vector<ULONG> Commands() const {
    std::vector<ULONG> ids;
    for (const Seen_t& m : Seen()) {
      if (m.msg == WM_COMMAND) ids.push_back(LONGFROMMP(m.mp1));
    }
    return ids;
  }

  HWND parent_ = 0;
  HWND toolbar_ = 0;
};

const POINTL kOnFirst = {10, 10};    // inside (5, 5)-(27, 27)
const POINTL kOnSecond = {50, 16};   // inside (39, 5)-(61, 27)
const POINTL kNowhere = {300, 16};   // toolbar space without an item

TEST_F(Toolbar, PressAndReleaseOnAPushButtonSendsOneCommandOnRelease) {
  ASSERT_EQ(AddButton("Button", 101, 5), 0);

  // The press is sent without its release, so the state in between can be examined: item down,
  // mouse captured, nothing reported yet.
  Mouse({{WM_BUTTON1DOWN, kOnFirst}});
  EXPECT_TRUE(Commands().empty()) << "a push button reports on release only";
  EXPECT_TRUE(Record()->aItems[0].fDown);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), toolbar_);

  Mouse({{WM_MOUSEMOVE, kOnFirst}, {WM_BUTTON1UP, kOnFirst}});
  EXPECT_EQ(Commands(), std::vector<ULONG>{101});
  EXPECT_FALSE(Record()->aItems[0].fDown);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

  // The command carries the toolbar's record and runs while the mouse is
  // still captured.
  const Seen_t& command = Seen().front();
  // front() relies on the command being the first message logged since SetUp emptied the log.
  EXPECT_EQ(command.mp2, MPFROMP(Record()));
  EXPECT_EQ(command.hwndCapture, toolbar_);
}

TEST_F(Toolbar, PressLeaveAndReleaseElsewhereSendsNothing) {
  ASSERT_EQ(AddButton("Button", 101, 5), 0);
  Mouse({{WM_BUTTON1DOWN, kOnFirst}, {WM_MOUSEMOVE, kNowhere}});
  // Leaving while the button is held does not raise it.
  EXPECT_TRUE(Record()->aItems[0].fDown);
  // The release falls outside the item, yet it must still raise the item and give up the capture;
  // only the command is left out.
  Mouse({{WM_BUTTON1UP, kNowhere}});
  EXPECT_TRUE(Commands().empty());
  EXPECT_FALSE(Record()->aItems[0].fDown);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

// iActive outlives the click that set it. The first click leaves it at 1, and the later press on
// empty space does not reset it, so dragging onto item 1 pushes that item as if it had been
// pressed there.
TEST_F(Toolbar, PressOnEmptySpaceThenReleaseOverTheLastPressedItemSendsIt) {
  ASSERT_EQ(AddButton("Button", 101, 5), 0);
  ASSERT_EQ(AddButton("Button", 102, 39), 1);
  Mouse({{WM_BUTTON1DOWN, kOnSecond}, {WM_BUTTON1UP, kOnSecond}});
  ASSERT_EQ(Commands(), std::vector<ULONG>{102});
  Seen().clear();

  Mouse({{WM_BUTTON1DOWN, kNowhere}});
  EXPECT_EQ(Record()->iActive, 1) << "a press that hits nothing keeps the last item";
  // Over another item nothing goes down; over the remembered one it does.
  Mouse({{WM_MOUSEMOVE, kOnFirst}});
  EXPECT_FALSE(Record()->aItems[0].fDown);
  Mouse({{WM_MOUSEMOVE, kOnSecond}});
  EXPECT_TRUE(Record()->aItems[1].fDown);
  Mouse({{WM_BUTTON1UP, kOnSecond}});
  EXPECT_EQ(Commands(), std::vector<ULONG>{102});
  EXPECT_FALSE(Record()->aItems[1].fDown);
}

// The counterpart of the test above: the first click leaves item 0 remembered, but with no button
// held neither the move nor a stray release may act on it.
TEST_F(Toolbar, MovingWithoutAPressDoesNotPushTheRememberedItem) {
  ASSERT_EQ(AddButton("Button", 101, 5), 0);
  Mouse({{WM_BUTTON1DOWN, kOnFirst}, {WM_BUTTON1UP, kOnFirst}});
  Seen().clear();
  Mouse({{WM_MOUSEMOVE, kOnFirst}, {WM_BUTTON1UP, kOnFirst}});
  EXPECT_FALSE(Record()->aItems[0].fDown);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Toolbar, CheckButtonTogglesAndReportsOnEveryPressOnly) {
  ASSERT_EQ(AddButton("Check", 301, 5), 0);
  // Three presses show both directions of the toggle: up to down, down to up, and down again. The
  // log is emptied each turn, so the expected list holds that turn's command alone.
  for (BOOL fOn : {TRUE, FALSE, TRUE}) {
    Seen().clear();
    Mouse({{WM_BUTTON1DOWN, kOnFirst}});
    EXPECT_EQ(Commands(), std::vector<ULONG>{301});
    EXPECT_EQ(Record()->aItems[0].fDown, fOn);
    Mouse({{WM_BUTTON1UP, kOnFirst}});
    EXPECT_EQ(Commands(), std::vector<ULONG>{301}) << "releasing reports nothing more";
    EXPECT_EQ(Record()->aItems[0].fDown, fOn) << "a check button stays as the press left it";
  }
}

TEST_F(Toolbar, KindNamesIgnoreCaseAndAnythingElseIsAPanel) {
  // "Push" and "Button " with its trailing blank show that the whole name has to match; a
  // beginning or a near match gives a panel.
  struct {
    PCSZ pszKind;
    USHORT usKind;
  } cases[] = {
      {"Button", TBK_BUTTON}, {"BUTTON", TBK_BUTTON}, {"pushbutton", TBK_BUTTON},
      {"PushButton", TBK_BUTTON}, {"Check", TBK_CHECK}, {"checkbox", TBK_CHECK},
      {"CHECKBOX", TBK_CHECK}, {"Panel", TBK_PANEL}, {"Push", TBK_PANEL},
      {"Button ", TBK_PANEL}, {"", TBK_PANEL},
  };
  // Steps of 30 keep the 22 wide items apart: 5 to 27, then 35 to 57, and so on.
  LONG x = 5;
  for (const auto& c : cases) {
    LONG i = AddButton(c.pszKind, 500, x);
    ASSERT_GE(i, 0);
    EXPECT_EQ(Record()->aItems[i].usKind, c.usKind) << '"' << c.pszKind << '"';
    BOOL fPanel = c.usKind == TBK_PANEL;
    // AddButton passes a bitmap that exists for every kind, so an empty hbmUp shows that a panel
    // does not load one.
    EXPECT_EQ(Record()->aItems[i].hbmUp == NULLHANDLE, fPanel) << '"' << c.pszKind << '"';
    x += 30;
  }
}

TEST_F(Toolbar, APanelIgnoresTheMouseAndIsDrawnWithoutFrame) {
  ASSERT_EQ(AddButton("Panel", 777, 5), 0);
  Mouse({{WM_BUTTON1DOWN, kOnFirst}, {WM_MOUSEMOVE, kOnFirst}, {WM_BUTTON1UP, kOnFirst}});
  EXPECT_TRUE(Commands().empty());
  EXPECT_FALSE(Record()->aItems[0].fDown);
  // -1 stands for no item hit so far; a press on a panel leaves it there, just as a press on empty
  // space would.
  EXPECT_EQ(Record()->iActive, -1);
  // Painting draws it sunken: the frame and the raised edges are dropped.
  ASSERT_TRUE(Repaint(toolbar_, [&] { return !Record()->aItems[0].fFrame; }));
  EXPECT_FALSE(Record()->aItems[0].f3D);
}

TEST_F(Toolbar, ButtonPicturesAreSeparateLoadsAndAMissingOneStillReacts) {
  ASSERT_EQ(Toolbar_AddItem(0, toolbar_, "Button", 101, 5, 5, 22, 22, kButtonBitmap, 0, TRUE, TRUE),
            0);
  const TBITEM& item = Record()->aItems[0];
  EXPECT_NE(item.hbmUp, NULLHANDLE);
  EXPECT_NE(item.hbmDown, NULLHANDLE) << "no down picture means the up picture";
  // Both handles come from the same bitmap id, yet they must differ: each picture is a load of its
  // own.
  EXPECT_NE(item.hbmUp, item.hbmDown);

  // A picture that cannot be loaded does not make the add fail. The item still gets index 1 and is
  // hit by its rectangle, not by its picture.
  ASSERT_EQ(AddButton("Button", 102, 39, kMissingBitmap), 1);
  EXPECT_EQ(Record()->aItems[1].hbmUp, NULLHANDLE);
  Mouse({{WM_BUTTON1DOWN, kOnSecond}, {WM_BUTTON1UP, kOnSecond}});
  EXPECT_EQ(Commands(), std::vector<ULONG>{102});
}

TEST_F(Toolbar, TheFortiethAndLaterItemsReturn39AndAreNotManaged) {
  // The panels are 1 by 1 at x = 1000, well away from the click at (10, 10). The last of them
  // lands in slot 39 while the count stays at 39, so the managed items are 0 to 38.
  for (LONG i = 0; i < TB_MAXITEMS; i++) {
    ASSERT_EQ(Toolbar_AddItem(0, toolbar_, "Panel", 1000 + i, 1000, 0, 1, 1, 0, 0, FALSE, FALSE), i);
  }
  EXPECT_EQ(Record()->cItems, 39);
  // Overflow items sit where a click would find them, if they were counted.
  EXPECT_EQ(AddButton("Button", 2001, 5), 39);
  EXPECT_EQ(AddButton("Button", 2002, 5), 39);
  EXPECT_EQ(Record()->cItems, 39);
  EXPECT_EQ(Record()->aItems[39].ulCommand, 2002u) << "the next add overwrites the fortieth slot";
  // Slot 39 now holds a button covering (5, 5)-(27, 27). A search that ran past cItems would find
  // it here and send 2002.
  Mouse({{WM_BUTTON1DOWN, kOnFirst}, {WM_BUTTON1UP, kOnFirst}});
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Toolbar, RelayoutKeepsTheDistanceFromTheParentsTopAndTakesItsWidth) {
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(toolbar_, &swp));
  // SetUp passed a width of 0, and the toolbar took the screen's width instead. The parent's width
  // comes in only with the first relayout.
  EXPECT_EQ(swp.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
  EXPECT_EQ(swp.y, kParentHeight - 32);

  // A second toolbar elsewhere, created later, must not change this one's layout.
  HWND other = CreateParent(300, 200);
  // This toolbar lies 50 below its parent's top. If the distance were shared between toolbars, the
  // first one would move to cy - 50 below instead of cy - 32.
  ASSERT_NE(CreateToolbar(other, 1, 9, 200 - 50, 0, 24, SYSCLR_MENU), 0u);

  // One larger and one smaller parent: the expected y is 500 - 32 = 468, then 120 - 32 = 88.
  for (auto [cx, cy] : {std::pair<LONG, LONG>{800, 500}, {320, 120}}) {
    ASSERT_TRUE(WinSetWindowPos(parent_, HWND_TOP, 0, 0, cx, cy, SWP_SIZE));
    // WM_USER carries the parent's new width and height in mp1. It is sent, not posted, so the
    // toolbar has moved by the time its position is read.
    WinSendMsg(toolbar_, WM_USER, MPFROM2SHORT(cx, cy), 0);
    ASSERT_TRUE(WinQueryWindowPos(toolbar_, &swp));
    EXPECT_EQ(swp.x, 0);
    EXPECT_EQ(swp.y, cy - 32) << "its lower edge stays 32 below the top";
    EXPECT_EQ(swp.cx, cx);
    EXPECT_EQ(swp.cy, 32);
  }
  WinDestroyWindow(other);
}

TEST_F(Toolbar, RelayoutKeepsTheXGivenAtCreation) {
  HWND shifted = CreateToolbar(parent_, 2, 7, kParentHeight - 60, 0, 20, SYSCLR_MENU);
  ASSERT_NE(shifted, 0u);
  // The parent keeps its 640 by 400 size here, so the result must follow the size in the message:
  // y = 300 - 60 = 240 and a width of 500.
  WinSendMsg(shifted, WM_USER, MPFROM2SHORT(500, 300), 0);
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(shifted, &swp));
  EXPECT_EQ(swp.x, 7);
  EXPECT_EQ(swp.y, 300 - 60);
  EXPECT_EQ(swp.cx, 500);
  EXPECT_EQ(swp.cy, 20);
}

TEST_F(Toolbar, Button2GoesToTheParentUnchanged) {
  AddButton("Button", 101, 5);
  // All four halves of the two parameters are nonzero, so a lost or rebuilt parameter would show
  // in the comparison.
  MPARAM mp1 = MPFROM2SHORT(12, 13), mp2 = MPFROMLONG(0x00050001);
  WinSendMsg(toolbar_, WM_BUTTON2DOWN, mp1, mp2);
  std::vector<Seen_t> seen;
  for (const Seen_t& m : Seen()) {
    if (m.msg == WM_BUTTON2DOWN) seen.push_back(m);
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].mp1, mp1);
  EXPECT_EQ(seen[0].mp2, mp2);
  EXPECT_TRUE(Commands().empty());
  EXPECT_FALSE(Record()->aItems[0].fDown);
}

TEST_F(Toolbar, FocusMessageNamingItselfHandsTheFocusToTheParent) {
  HWND hwndOther = CreateParent(100, 100);
  // The focus starts on a third window, so that a wrong move to the parent would be noticed.
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, hwndOther));
  // Naming another window, or losing the focus: the focus stays.
  WinSendMsg(toolbar_, WM_SETFOCUS, MPFROMHWND(hwndOther), MPFROMSHORT(TRUE));
  WinSendMsg(toolbar_, WM_SETFOCUS, MPFROMHWND(toolbar_), MPFROMSHORT(FALSE));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwndOther);
  WinSendMsg(toolbar_, WM_SETFOCUS, MPFROMHWND(toolbar_), MPFROMSHORT(TRUE));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), parent_);
  WinDestroyWindow(hwndOther);
}

}  // namespace

namespace {

// A parent whose command ends the toolbar, as a viewer's Exit button closes
// the viewer with its bars while the toolbar is still in its button-up.
HWND g_hwndToEnd = 0;
std::vector<ULONG> g_endingCommands;

// Destroys the toolbar from within the command it has just sent, so the toolbar's own mouse
// handler is still on the call stack when its window goes. The handle is cleared afterwards, so a
// further command destroys nothing.
MRESULT EXPENTRY EndingParentProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    g_endingCommands.push_back(LONGFROMMP(mp1));
    if (g_hwndToEnd) WinDestroyWindow(g_hwndToEnd);
    g_hwndToEnd = 0;
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(ToolbarEndedByItsCommand, TheButtonUpTouchesNothingOfTheEndedToolbar) {
  ASSERT_TRUE(WinRegisterToolbar(Hab()));
  ASSERT_TRUE(WinRegisterClass(Hab(), "ControlsEndingParent", EndingParentProc, 0, 0));
  // Both kinds: a push button reports on release, a check button on press.
  for (PCSZ pszKind : {"Button", "Check"}) {
    SCOPED_TRACE(pszKind);
    HWND hwndParent = WinCreateWindow(HWND_DESKTOP, "ControlsEndingParent", "", WS_VISIBLE, 0, 0,
                                      kParentWidth, kParentHeight, NULLHANDLE, HWND_TOP, 0, NULL,
                                      NULL);
    ASSERT_NE(hwndParent, 0u);
    HWND hwndToolbar = CreateToolbar(hwndParent, 1, 0, kParentHeight - 32, 0, 32, SYSCLR_MENU);
    ASSERT_NE(hwndToolbar, 0u);
    ASSERT_EQ(Toolbar_AddItem(0, hwndToolbar, pszKind, 104, 5, 5, 22, 22, kButtonBitmap,
                              kButtonBitmap, TRUE, TRUE),
              0);
    // This second button is never clicked, so 104 must stay the only command.
    ASSERT_EQ(Toolbar_AddItem(0, hwndToolbar, "Button", 105, 39, 5, 22, 22, kButtonBitmap,
                              kButtonBitmap, TRUE, TRUE),
              1);
    g_hwndToEnd = hwndToolbar;
    g_endingCommands.clear();
    // Sent directly, so the handler has returned, with the toolbar possibly gone, before the next
    // line looks.
    WinSendMsg(hwndToolbar, WM_BUTTON1DOWN, MPFROM2SHORT(kOnFirst.x, kOnFirst.y), 0);
    // The check button reports on the press and has already ended its toolbar here; only the push
    // button still needs the release.
    if (WinIsWindow(Hab(), hwndToolbar)) {
      WinSendMsg(hwndToolbar, WM_BUTTON1UP, MPFROM2SHORT(kOnFirst.x, kOnFirst.y), 0);
    }
    EXPECT_FALSE(WinIsWindow(Hab(), hwndToolbar));
    EXPECT_EQ(g_endingCommands, std::vector<ULONG>{104});
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << "the ended toolbar keeps no capture";
    WinDestroyWindow(hwndParent);
  }
}

}  // namespace
