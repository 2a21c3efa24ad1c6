// System values, pointers, strings and the alarm on the headless host.
#include <cstring>

#include "coretest.h"

using namespace wintest;

namespace {

// Pointers by number from the program's resources, the system's own, and
// the one shown; hit tests take the left and bottom edges, not the others.
TEST(Pointers, LoadedFromResourcesSetAndQueried) {
  HPOINTER icon = WinLoadPointer(HWND_DESKTOP, 0, 1);
  EXPECT_NE(icon, 0u);
  EXPECT_NE(WinLoadPointer(HWND_DESKTOP, 0, 1), icon) << "every load is a pointer of its own";
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 4711), 0u);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(Hab())), ULONG(PMERR_RESOURCE_NOT_FOUND));
  HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  EXPECT_NE(arrow, 0u);
  EXPECT_NE(arrow, icon);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, icon));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), icon);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, arrow));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
  EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, HPOINTER(0x7654321)));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow) << "a refused pointer changes nothing";

  RECTL r{5, 5, 27, 27};
  struct Case {
    LONG x, y;
    BOOL inside;
  } cases[] = {{5, 5, TRUE}, {26, 26, TRUE}, {27, 10, FALSE}, {10, 27, FALSE}, {4, 10, FALSE}, {10, 4, FALSE}};
  for (const Case& c : cases) {
    POINTL p{c.x, c.y};
    EXPECT_EQ(WinPtInRect(Hab(), &r, &p), c.inside) << c.x << "," << c.y;
  }
}

// A string is cut to the buffer, with its NUL; a missing one is an error
// that leaves an empty string.
TEST(Strings, LoadedByNumberAndCutToTheBuffer) {
  struct Case {
    ULONG id;
    LONG cch;
    LONG length;
    const char* text;
  } cases[] = {{1, 64, 9, "Cratewise"}, {1, 6, 5, "Crate"}, {1, 1, 0, ""}, {2, 64, 0, ""}, {4711, 64, 0, ""}};
  for (const Case& c : cases) {
    char buf[72];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(WinLoadString(Hab(), 0, c.id, c.cch, buf), c.length) << c.id << "/" << c.cch;
    EXPECT_STREQ(buf, c.text) << c.id << "/" << c.cch;
    EXPECT_EQ(buf[c.cch], '#') << "nothing written past the buffer given";
  }
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(Hab())), ULONG(PMERR_RESOURCE_NOT_FOUND));
}

TEST(SystemValues, TheScreenIsTheHostsAndTheAlarmRingsItsBell) {
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), headless::Host::kScreenCx);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), headless::Host::kScreenCy);
  int beeps = Host().Beeps();
  std::thread worker([] { WinAlarm(HWND_DESKTOP, WA_ERROR); });
  ASSERT_TRUE(PumpUntil([&] { return Host().Beeps() > beeps; })) << "a worker's alarm rings on the GUI thread";
  worker.join();
  EXPECT_EQ(Host().Beeps(), beeps + 1);
}

}  // namespace
