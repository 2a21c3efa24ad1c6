// What the control tests share: this thread's message queue, a parent
// window whose procedure records what reaches it, and waits with a deadline.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "os2.h"

namespace controls_test {

inline HAB& Hab() {
  static HAB hab = 0;
  return hab;
}

class PmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Hab() = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(Hab(), 0), 0u);
  }
};

inline ::testing::Environment* const kEnv =
    ::testing::AddGlobalTestEnvironment(new PmEnvironment);

// One message the parent received, and who had the mouse captured then.
struct Seen_t {
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  HWND hwndCapture;
};

inline std::vector<Seen_t>& Seen() {
  static std::vector<Seen_t> seen;
  return seen;
}

constexpr ULONG UM_SETTLED = WM_USER + 77;

inline bool& SettledFlag() {
  static bool fSettled = false;
  return fSettled;
}

inline MRESULT EXPENTRY ParentProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case UM_SETTLED:
      SettledFlag() = true;
      return 0;
    case WM_COMMAND:
    case WM_BUTTON2DOWN:
      Seen().push_back({msg, mp1, mp2, WinQueryCapture(HWND_DESKTOP)});
      return 0;
    case WM_PAINT: {
      RECTL rcl;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
      WinFillRect(hps, &rcl, CLR_WHITE);
      WinEndPaint(hps);
      return 0;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A visible top-level window of the given size in this thread's queue.
inline HWND CreateParent(LONG cx, LONG cy) {
  static const char szClass[] = "ControlsTestParent";
  static const BOOL fRegistered =
      WinRegisterClass(Hab(), szClass, ParentProc, CS_SIZEREDRAW, sizeof(PVOID));
  if (!fRegistered) return 0;
  return WinCreateWindow(HWND_DESKTOP, szClass, "", WS_VISIBLE, 0, 0, cx, cy, NULLHANDLE,
                         HWND_TOP, 0, NULL, NULL);
}

// Dispatches this thread's messages until ready() holds or 5 s have passed.
inline bool PumpUntil(const std::function<bool()>& ready) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  QMSG qmsg;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    bool fAny = false;
    while (WinPeekMsg(Hab(), &qmsg, 0, 0, 0, PM_REMOVE)) {
      fAny = true;
      WinDispatchMsg(Hab(), &qmsg);
      if (ready()) return true;
    }
    if (!fAny) std::this_thread::yield();
  }
  return true;
}

// Waits until everything posted before now has been handled: messages of
// one queue arrive in the order they were posted.
inline bool Settle(HWND hwndParent) {
  SettledFlag() = false;
  if (!WinPostMsg(hwndParent, UM_SETTLED, 0, 0)) return false;
  return PumpUntil([] { return SettledFlag(); });
}

// Has hwnd painted again, until painted() says the paint has happened.
inline bool Repaint(HWND hwnd, const std::function<bool()>& painted) {
  return PumpUntil([&] {
    if (painted()) return true;
    WinInvalidateRect(hwnd, NULL, FALSE);
    WinUpdateWindow(hwnd);
    return painted();
  });
}

}  // namespace controls_test
