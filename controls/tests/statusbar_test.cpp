// The status bar on real windows: where its panes are framed and placed, how
// many it manages, their fonts and texts, and what it passes to its parent.
#include <gtest/gtest.h>

#include <string>

#include "controls.h"
#include "controls_fixture.h"

using namespace controls_test;

namespace {

class Statusbar : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WinRegisterStatusbar(Hab())); }
  void TearDown() override {
    // The bar and its panes are children, so they go with the parent. A test that never made one
    // leaves parent_ at 0.
    if (parent_) WinDestroyWindow(parent_);
  }

  // A parent cx wide and a bar cy high along its bottom, as the main window has.
  void Make(LONG cxParent, LONG cyBar) {
    parent_ = CreateParent(cxParent, 300);
    ASSERT_NE(parent_, 0u);
    // A width of 0 asks for the screen's width, so the bar reaches beyond the parent.
    bar_ = CreateStatusbar(parent_, 3, 0, 0, 0, cyBar, SYSCLR_MENU);
    ASSERT_NE(bar_, 0u);
    // Drops what an earlier test may have left in the shared list.
    Seen().clear();
  }

  // Reads the control's own record from its window pointer, so the tests can check frames that no
  // exported function returns. It is freed with the bar.
  PSTATUSBAR Record() const { return (PSTATUSBAR)WinQueryWindowPtr(bar_, 0); }
  const RECTL& Frame(LONG i) const { return Record()->aItems[i].rcl; }

  // Repaints the bar until its last pane is framed to end at xRight.
  bool PaintedTo(LONG xRight) {
    // Needs at least one pane; with none the index would be -1.
    LONG iLast = Record()->cItems - 1;
    return Repaint(bar_, [&] { return Frame(iLast).xRight == xRight; });
  }

  static SWP Pos(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }

  static std::string Font(HWND hwnd) {
    char sz[64] = "";
    ULONG ulFound = 0;
    // Without inheritance, only a font set on the pane itself is found, not one from the bar or
    // the parent.
    ULONG cb = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &ulFound, sizeof(sz), sz,
                                 QPF_NOINHERIT);
    return cb ? std::string(sz) : std::string("(none)");
  }

  HWND parent_ = 0;
  HWND bar_ = 0;
};

TEST_F(Statusbar, TheOnlyPaneEndsAtTheParentsWidthLessTheFirstMargin) {
  Make(640, 25);
  HWND pane = Statusbar_AddItem(bar_, 2, 2, 50, 20, "", "8.Helv");
  ASSERT_NE(pane, 0u);
  EXPECT_EQ(Frame(0).xLeft, 2);
  // The right edge is x + cx, 2 + 50, until PaintStatusbar stretches the last pane.
  EXPECT_EQ(Frame(0).xRight, 52) << "before painting the pane is as wide as asked";

  // 640 less the margin of 2.
  ASSERT_TRUE(PaintedTo(638));
  EXPECT_EQ(Frame(0).xLeft, 2);
  EXPECT_EQ(Frame(0).yBottom, 2);
  EXPECT_EQ(Frame(0).yTop, 22);
  // The text sits inside the frame: 3 in, 1 up, 6 narrower, 2 lower.
  SWP swp = Pos(pane);
  // The frame runs from 2 to 638 and from 2 to 22, so the text starts at 2 + 3 and is 22 - 2 - 2
  // high.
  EXPECT_EQ(swp.x, 5);
  EXPECT_EQ(swp.y, 3);
  EXPECT_EQ(swp.cx, 638 - 2 - 6);
  EXPECT_EQ(swp.cy, 18);
}

TEST_F(Statusbar, TheLastPaneFollowsTheParentWhileTheBarKeepsItsWidth) {
  Make(640, 25);
  HWND pane = Statusbar_AddItem(bar_, 2, 2, 50, 20, "Ready", "8.Helv");
  ASSERT_TRUE(PaintedTo(638));
  LONG cxBar = Pos(bar_).cx;
  EXPECT_EQ(cxBar, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));

  // One wider and one narrower parent, so the pane has to grow and then shrink. The test's parent
  // does not pass its size on in WM_USER, so the bar itself is not laid out again and keeps the
  // screen's width.
  for (LONG cx : {900, 300}) {
    ASSERT_TRUE(WinSetWindowPos(parent_, HWND_TOP, 0, 0, cx, 300, SWP_SIZE));
    ASSERT_TRUE(PaintedTo(cx - 2)) << "parent " << cx << " wide";
    // At 900 the frame ends at 898 and the text is 890 wide; at 300 these are 298 and 290.
    EXPECT_EQ(Pos(pane).cx, cx - 2 - 2 - 6);
    EXPECT_EQ(Pos(bar_).cx, cxBar);
  }
}

TEST_F(Statusbar, ZeroArgumentsFillTheBarUnderItsParent) {
  parent_ = CreateParent(400, 300);
  ASSERT_NE(parent_, 0u);
  bar_ = CreateStatusbar(parent_, 3, 0, 0, 0, 25, SYSCLR_MENU);
  ASSERT_NE(bar_, 0u);
  // Zero x and y become 2. The width is then 400 - 2, which ends the pane exactly at the parent's
  // edge, and the height is 25 - 2 * 2 = 21, which puts the top at 23.
  HWND pane = Statusbar_AddItem(bar_, 0, 0, 0, 0, "", "");
  ASSERT_NE(pane, 0u);
  // Read before any paint: the last-pane rule has not moved it yet.
  EXPECT_EQ(Frame(0).xLeft, 2);
  EXPECT_EQ(Frame(0).yBottom, 2);
  EXPECT_EQ(Frame(0).xRight, 400);
  EXPECT_EQ(Frame(0).yTop, 23);
}

TEST_F(Statusbar, ALaterPaneStartsAfterThePreviousOneWithTheFirstMarginAsGap) {
  Make(640, 25);
  ASSERT_NE(Statusbar_AddItem(bar_, 2, 2, 100, 20, "first", NULL), 0u);
  HWND second = Statusbar_AddItem(bar_, 150, 2, 60, 20, "second", NULL);
  ASSERT_NE(second, 0u);
  // The first pane ends at 102, and its margin of 2 is the gap.
  EXPECT_EQ(Frame(1).xLeft, 104) << "the x given is not used for the left edge";
  EXPECT_EQ(Frame(1).xRight, 210) << "the right edge is the arguments' x + cx";
  EXPECT_EQ(Record()->cItems, 2);

  ASSERT_TRUE(PaintedTo(638));
  EXPECT_EQ(Frame(0).xRight, 102) << "only the last pane stretches";
  // The text window was created at 150 + 3; the paint moves it to the frame's 104 + 3.
  EXPECT_EQ(Pos(second).x, 107);
  EXPECT_EQ(Pos(second).cx, 638 - 104 - 6);
}

TEST_F(Statusbar, TheTenthAndLaterPanesAreValidWindowsTheBarDoesNotManage) {
  Make(640, 25);
  // Fills the counted slots exactly, so the next pane is the first to land in the spare one.
  for (int i = 0; i < SB_MAXITEMS; i++) {
    ASSERT_NE(Statusbar_AddItem(bar_, 2, 2, 10, 20, "", NULL), 0u);
  }
  EXPECT_EQ(Record()->cItems, 9);
  HWND tenth = Statusbar_AddItem(bar_, 2, 2, 10, 20, "tenth", NULL);
  HWND eleventh = Statusbar_AddItem(bar_, 30, 2, 10, 20, "eleventh", NULL);
  EXPECT_TRUE(WinIsWindow(Hab(), tenth));
  EXPECT_TRUE(WinIsWindow(Hab(), eleventh));
  EXPECT_NE(tenth, eleventh);
  // The count stays at 9, which keeps the paint loop and WM_DESTROY away from the spare slot.
  EXPECT_EQ(Record()->cItems, 9);
  EXPECT_EQ(Record()->aItems[9].hwndText, eleventh) << "the uncounted slot holds the latest";

  // Painting frames the ninth as the last one; the eleventh stays where it was made.
  ASSERT_TRUE(PaintedTo(638));
  SWP swp = Pos(eleventh);
  // Still the values from creation: 30 + 3 and 2 + 1, with 10 - 2 and 20 - 2 as the size.
  EXPECT_EQ(swp.x, 33);
  EXPECT_EQ(swp.y, 3);
  EXPECT_EQ(swp.cx, 8);
  EXPECT_EQ(swp.cy, 18);

  // The unmanaged panes go with the bar, as any child does.
  HWND ninth = Record()->aItems[8].hwndText;
  // The ninth handle was copied beforehand, because this call frees the record it came from.
  ASSERT_TRUE(WinDestroyWindow(bar_));
  EXPECT_FALSE(WinIsWindow(Hab(), ninth));
  EXPECT_FALSE(WinIsWindow(Hab(), tenth));
  EXPECT_FALSE(WinIsWindow(Hab(), eleventh));
}

TEST_F(Statusbar, NoFontOrAnEmptyOneGives10Helv) {
  Make(640, 25);
  struct {
    PCSZ pszFont;
    const char* font;
  } cases[] = {{NULL, "10.Helv"}, {"", "10.Helv"}, {"8.Helv", "8.Helv"}};
  // All three panes go into one bar; each is asked for its own font, so they do not affect one
  // another.
  for (const auto& c : cases) {
    HWND pane = Statusbar_AddItem(bar_, 2, 2, 50, 20, "", c.pszFont);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(Font(pane), c.font) << (c.pszFont ? c.pszFont : "NULL");
  }
}

TEST_F(Statusbar, SettingAPaneTextAndClearingIt) {
  Make(640, 25);
  HWND pane = Statusbar_AddItem(bar_, 2, 2, 50, 20, "", "8.Helv");
  char sz[64];
  EXPECT_TRUE(Statusbar_SetItemText(pane, "Extracting file(s), please wait..."));
  WinQueryWindowText(pane, sizeof(sz), sz);
  EXPECT_STREQ(sz, "Extracting file(s), please wait...");
  EXPECT_TRUE(Statusbar_SetItemText(pane, ""));
  // A returned length of 0 shows that the text is really empty.
  EXPECT_EQ(WinQueryWindowText(pane, sizeof(sz), sz), 0);
  EXPECT_STREQ(sz, "");
}

TEST_F(Statusbar, RelayoutKeepsTheDistanceFromTheParentsTop) {
  parent_ = CreateParent(640, 300);
  ASSERT_NE(parent_, 0u);
  // Placed at y 260 in a parent 300 high, the bar records a distance of 40 from the top.
  bar_ = CreateStatusbar(parent_, 3, 4, 300 - 40, 0, 25, SYSCLR_MENU);
  ASSERT_NE(bar_, 0u);
  // Sent directly with width 500 and height 200, while the parent keeps its real size: the new y
  // and width come from the message alone. The bar's width drops from the screen's to 500, and its
  // height stays as recorded.
  WinSendMsg(bar_, WM_USER, MPFROM2SHORT(500, 200), 0);
  SWP swp = Pos(bar_);
  EXPECT_EQ(swp.x, 4);
  EXPECT_EQ(swp.y, 200 - 40);
  EXPECT_EQ(swp.cx, 500);
  EXPECT_EQ(swp.cy, 25);
}

TEST_F(Statusbar, Button2GoesToTheParentUnchanged) {
  Make(640, 25);
  MPARAM mp1 = MPFROM2SHORT(40, 7), mp2 = MPFROMLONG(0x00030001);
  // The message is sent, not posted, so the parent has recorded it by the time this returns.
  WinSendMsg(bar_, WM_BUTTON2DOWN, mp1, mp2);
  ASSERT_EQ(Seen().size(), 1u);
  EXPECT_EQ(Seen()[0].msg, ULONG(WM_BUTTON2DOWN));
  EXPECT_EQ(Seen()[0].mp1, mp1);
  EXPECT_EQ(Seen()[0].mp2, mp2);
}

TEST_F(Statusbar, FocusMessageNamingItselfHandsTheFocusToTheParent) {
  Make(640, 25);
  HWND hwndOther = CreateParent(100, 100);
  // The focus starts on a window that is neither the bar nor its parent, so both an unwanted and a
  // missing move would show.
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, hwndOther));
  // Naming another window, or losing the focus: the focus stays.
  WinSendMsg(bar_, WM_SETFOCUS, MPFROMHWND(hwndOther), MPFROMSHORT(TRUE));
  WinSendMsg(bar_, WM_SETFOCUS, MPFROMHWND(bar_), MPFROMSHORT(FALSE));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwndOther);
  WinSendMsg(bar_, WM_SETFOCUS, MPFROMHWND(bar_), MPFROMSHORT(TRUE));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), parent_);
  // A top-level window of its own, which TearDown does not destroy.
  WinDestroyWindow(hwndOther);
}

}  // namespace
