// The window tree on the headless host: which windows the host shows, and
// that a window's widget goes with its whole subtree.
#include "coretest.h"

using namespace wintest;

namespace {

// Hands each message on unchanged, so what the tests see is the window manager's own default
// handling.
MRESULT EXPENTRY PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Registering on each call does no harm, since a repeated name just replaces the class entry. The
// style is 0, so these windows lack WS_VISIBLE and still get a widget when they are under the
// desktop: a widget depends on place in the tree, not on visibility.
HWND Make(HWND parent, const char* text, ULONG id) {
  WinRegisterClass(Hab(), "TreeWindow", PlainProc, 0, 0);
  return WinCreateWindow(parent, "TreeWindow", text, 0, 0, 0, 10, 10, 0, HWND_TOP, id, nullptr, nullptr);
}

TEST(Windows, OnlyWindowsUnderTheDesktopAreShownAndTheirWidgetsGoWithTheSubtree) {
  HWND top = Make(HWND_DESKTOP, "top", 1);
  HWND child = Make(top, "child", 2);
  HWND grandchild = Make(child, "grandchild", 3);
  HWND object = Make(HWND_OBJECT, "object", 4);
  HWND underObject = Make(object, "under the object window", 5);
  // What counts is the root that the parent chain ends in: underObject has an ordinary parent, but
  // that parent hangs under HWND_OBJECT.
  struct {
    HWND hwnd;
    bool shown;
  } cases[] = {{top, true}, {child, true}, {grandchild, true}, {object, false}, {underObject, false}};
  for (const auto& c : cases) {
    os2p::win::WindowInfo info;
    ASSERT_TRUE(os2p::win::QueryWindowInfo(c.hwnd, &info));
    EXPECT_EQ(Host().HasWidget(c.hwnd), c.shown) << info.text;
    EXPECT_EQ(info.native != nullptr, c.shown) << info.text << ": the core notes the host's widget";
  }
  // Only child is named here; grandchild has to lose widget, record and handle with it, while top
  // stays.
  ASSERT_TRUE(WinDestroyWindow(child));
  EXPECT_TRUE(Host().HasWidget(top));
  EXPECT_FALSE(Host().HasWidget(child));
  EXPECT_FALSE(Host().HasWidget(grandchild));
  EXPECT_FALSE(WinIsWindow(Hab(), grandchild));
  WinDestroyWindow(top);
  WinDestroyWindow(object);
  EXPECT_FALSE(WinIsWindow(Hab(), underObject));
}

// Text and presentation parameters live in the record: the host is told,
// and a child without its own parameter inherits its parent's.
TEST(Windows, TextAndPresentationParametersReachTheHostAndAreInherited) {
  HWND top = Make(HWND_DESKTOP, "first", 1);
  HWND child = Make(top, "", 2);
  ASSERT_TRUE(WinSetWindowText(top, "second"));
  EXPECT_EQ(Host().WidgetOf(top).text, "second");
  char buf[8];
  EXPECT_EQ(WinQueryWindowText(top, sizeof buf, buf), 6);
  EXPECT_STREQ(buf, "second");
  EXPECT_EQ(WinQueryWindowText(top, 4, buf), 3) << "cut to the buffer, with its NUL";
  EXPECT_STREQ(buf, "sec");

  ULONG red = 0xff0000;
  ASSERT_TRUE(WinSetPresParam(top, PP_FOREGROUNDCOLOR, sizeof red, &red));
  ULONG got = 0, id = 0;
  // child has no value of its own, so the query climbs to top; id reports which parameter matched.
  EXPECT_EQ(WinQueryPresParam(child, PP_FOREGROUNDCOLOR, 0, &id, sizeof got, &got, 0), sizeof got);
  EXPECT_EQ(got, red);
  EXPECT_EQ(id, ULONG(PP_FOREGROUNDCOLOR));
  EXPECT_EQ(WinQueryPresParam(child, PP_FOREGROUNDCOLOR, 0, &id, sizeof got, &got, QPF_NOINHERIT), 0u);
  ASSERT_TRUE(WinRemovePresParam(top, PP_FOREGROUNDCOLOR));
  // Inheritance is looked up at query time and nothing was copied into child, so removal at top
  // shows here at once.
  EXPECT_EQ(WinQueryPresParam(child, PP_FOREGROUNDCOLOR, 0, &id, sizeof got, &got, 0), 0u);
  EXPECT_FALSE(WinRemovePresParam(top, PP_FOREGROUNDCOLOR)) << "nothing left to remove";
  WinDestroyWindow(top);
}

}  // namespace
