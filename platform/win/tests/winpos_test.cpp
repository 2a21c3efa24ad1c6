// Positions, sizes, z-order, showing and enabling on the headless host:
// the PM record is the truth, the client hears what changed, and the host
// is told in PM coordinates.
#include "coretest.h"

using namespace wintest;

namespace {

// Without WS_VISIBLE in style the window starts hidden. Creation itself sends messages to
// RecordingProc, so tests clear the recorder afterwards to see only what their own calls cause.
HWND Make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG id, ULONG style = 0) {
  WinRegisterClass(Hab(), "Placed", RecordingProc, 0, 0);
  return WinCreateWindow(parent, "Placed", "", style, x, y, cx, cy, 0, HWND_TOP, id, nullptr, nullptr);
}

TEST(Positions, MovesAndSizesReachTheWindowAndTheHostAndChildrenKeepTheirPlace) {
  HWND top = Make(HWND_DESKTOP, 100, 50, 300, 200, 1);
  HWND child = Make(top, 10, 20, 50, 30, 2);
  Rec().Clear();
  // Taken after creation, so a higher count later can only come from the parent's move and resize.
  int childPlacements = Host().WidgetOf(child).placements;
  ASSERT_TRUE(WinSetWindowPos(top, 0, 120, 60, 400, 250, SWP_MOVE | SWP_SIZE));
  auto sizes = Rec().Of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].hwnd, top);
  EXPECT_EQ((std::vector<int>{SHORT1FROMMP(sizes[0].mp1), SHORT2FROMMP(sizes[0].mp1), SHORT1FROMMP(sizes[0].mp2),
                              SHORT2FROMMP(sizes[0].mp2)}),
            (std::vector<int>{300, 200, 400, 250}))
      << "old size, then new";
  headless::Widget w = Host().WidgetOf(top);
  EXPECT_EQ((std::vector<LONG>{w.x, w.y, w.cx, w.cy}), (std::vector<LONG>{120, 60, 400, 250}));
  EXPECT_GT(Host().WidgetOf(child).placements, childPlacements) << "the host re-places the children";
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(child, &swp));
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.y, 20) << "a child's place counts from its parent's lower left corner";

  // The point is offset by the child's place and then by the parent's new one: 1 + 10 + 120 = 131
  // and 2 + 20 + 60 = 82.
  POINTL p{1, 2};
  WinMapWindowPoints(child, HWND_DESKTOP, &p, 1);
  EXPECT_EQ(p.x, 131);
  EXPECT_EQ(p.y, 82);
  RECTL r;
  WinQueryWindowRect(HWND_DESKTOP, &r);
  EXPECT_EQ(r.xRight, headless::Host::kScreenCx);
  EXPECT_EQ(r.yTop, headless::Host::kScreenCy);

  Rec().Clear();
  WinSetWindowPos(top, 0, 0, 0, 0, 0, SWP_MOVE);
  EXPECT_TRUE(Rec().Of(WM_SIZE).empty()) << "a move alone is no resize";
  WinSetWindowPos(top, 0, 0, 0, -5, 10, SWP_SIZE);
  ASSERT_TRUE(WinQueryWindowPos(top, &swp));
  EXPECT_EQ(swp.cx, 0) << "no negative sizes";
  WinDestroyWindow(top);
}

TEST(Positions, ZOrderPutsAWindowOnTopAtTheBottomOrBehindASibling) {
  HWND parent = Make(HWND_OBJECT, 0, 0, 100, 100, 1);
  HWND a = Make(parent, 0, 0, 1, 1, 10);
  HWND b = Make(parent, 0, 0, 1, 1, 11);
  HWND c = Make(parent, 0, 0, 1, 1, 12);
  // Walks the siblings from the topmost down until no next window is left, so the front of the
  // list is the top of the z-order.
  auto order = [&] {
    std::vector<HWND> out;
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) out.push_back(h);
    return out;
  };
  EXPECT_EQ(order(), (std::vector<HWND>{c, b, a})) << "each new window on top";
  // Each case starts from the order the one before it left: c b a becomes a c b, then c b a again,
  // then b c a. Naming a sibling places the window directly below it.
  struct {
    HWND hwnd, behind;
    std::vector<HWND> after;
  } cases[] = {
      {a, HWND_TOP, {a, c, b}},
      {a, HWND_BOTTOM, {c, b, a}},
      {c, b, {b, c, a}},
  };
  for (const auto& k : cases) {
    WinSetWindowPos(k.hwnd, k.behind, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(order(), k.after);
  }
  EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), a);
  EXPECT_EQ(WinQueryWindow(a, QW_PREV), c);
  WinDestroyWindow(parent);
}

TEST(Positions, ShowingAndEnablingTellTheWindowItsDescendantsAndTheHost) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 100, 100, 1);
  // Has the visible style from the start, but its parent does not, so it appears only once the
  // parent is shown.
  HWND child = Make(top, 0, 0, 10, 10, 2, WS_VISIBLE);
  HWND hiddenChild = Make(top, 0, 0, 10, 10, 3);
  EXPECT_FALSE(WinIsWindowVisible(child)) << "visible only when its parent is";
  Rec().Clear();
  ASSERT_TRUE(WinShowWindow(top, TRUE));
  EXPECT_TRUE(WinIsWindowVisible(child));
  EXPECT_FALSE(WinIsWindowVisible(hiddenChild));
  EXPECT_TRUE(Host().WidgetOf(top).visible);
  std::vector<HWND> shown;
  // WM_SHOW is sent for hiding too; a nonzero mp1 marks showing. hiddenChild is not in the list
  // because its own style still hides it.
  for (auto& m : Rec().Of(WM_SHOW))
    if (SHORT1FROMMP(m.mp1)) shown.push_back(m.hwnd);
  EXPECT_EQ(shown, (std::vector<HWND>{top, child})) << "WM_SHOW for each window whose visibility changed";
  Rec().Clear();
  WinShowWindow(top, TRUE);
  EXPECT_TRUE(Rec().Of(WM_SHOW).empty()) << "nothing changed, nothing told";

  Rec().Clear();
  ASSERT_TRUE(WinEnableWindow(top, FALSE));
  EXPECT_FALSE(WinIsWindowEnabled(top));
  EXPECT_FALSE(Host().WidgetOf(top).enabled);
  // Only the window named in the call hears WM_ENABLE, although it has two children, whereas
  // WM_SHOW above also reached the visible child.
  ASSERT_EQ(Rec().Of(WM_ENABLE).size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(Rec().Of(WM_ENABLE)[0].mp1), FALSE);
  WinEnableWindow(top, TRUE);
  EXPECT_TRUE(Host().WidgetOf(top).enabled);
  WinDestroyWindow(top);
}

TEST(Focus, MovingTheFocusTellsTheOldWindowThenTheNew) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 100, 100, 1, WS_VISIBLE);
  HWND one = Make(top, 0, 0, 10, 10, 2, WS_VISIBLE);
  HWND two = Make(top, 0, 0, 10, 10, 3, WS_VISIBLE);
  // Gives the focus a starting place, so that the move below has an old window to tell.
  WinSetFocus(HWND_DESKTOP, one);
  Rec().Clear();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, two));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), two);
  auto f = Rec().Of(WM_SETFOCUS);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].hwnd, one);
  // mp2 says whether the receiver gains the focus, and mp1 names the other window: one hears that
  // it loses the focus to two.
  EXPECT_EQ(SHORT1FROMMP(f[0].mp2), FALSE);
  EXPECT_EQ(HWNDFROMMP(f[0].mp1), two);
  EXPECT_EQ(f[1].hwnd, two);
  EXPECT_EQ(SHORT1FROMMP(f[1].mp2), TRUE);
  WinDestroyWindow(top);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u) << "the focus goes with its window";
}

}  // namespace

namespace {

// A control that captured the pointer on a button press and runs a dialog
// from there: the dialog disables the frame, which takes no pointer input,
// so the capture must end, or every click meant for the dialog goes to it.
TEST(Capture, DisablingAWindowEndsTheCaptureOfAWindowInsideIt) {
  HWND frame = Make(HWND_DESKTOP, 0, 0, 100, 100, 1, WS_VISIBLE);
  HWND bar = Make(frame, 0, 0, 10, 10, 2, WS_VISIBLE);
  HWND other = Make(HWND_DESKTOP, 0, 0, 100, 100, 3, WS_VISIBLE);
  // Disabling ends a capture held by the window itself or by one inside it. It leaves alone a
  // capture in a separate window, and also one held by the parent of the disabled window, as the
  // last case shows.
  struct {
    HWND captured, disabled;
    bool kept;
  } cases[] = {{bar, frame, false}, {frame, frame, false}, {other, frame, true}, {frame, bar, true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, c.captured));
    ASSERT_TRUE(WinEnableWindow(c.disabled, FALSE));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), c.kept ? c.captured : 0u)
        << "capture " << c.captured << ", disabled " << c.disabled;
    // Enabling the window and dropping the capture gives the next case a fresh start; a frame left
    // disabled would spoil the cases after it.
    WinEnableWindow(c.disabled, TRUE);
    WinSetCapture(HWND_DESKTOP, 0);
  }
  WinDestroyWindow(other);
  WinDestroyWindow(frame);
}

}  // namespace
