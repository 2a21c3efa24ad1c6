// The window core's tests: the shared fixture (pmtest.h) on the headless
// host (headless.h), with no toolkit linked. The host is registered and the
// GUI thread's queue made before any test runs.
#pragma once

#include "headless.h"
#include "pmtest.h"

namespace wintest {

class HeadlessEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    os2p::win::RegisterBackend(&headless::TheHost());
    Hab() = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(Hab(), 0), 0u);
  }
};

inline ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);

inline headless::Host& Host() { return headless::TheHost(); }

// What the host does for a key press on hwnd, as a back end does: the
// accelerators first, else WM_CHAR to the window.
inline void PressKey(HWND hwnd, USHORT fs, USHORT ch, USHORT vk) {
  fs |= KC_SCANCODE | (ch ? KC_CHAR : 0) | (vk ? KC_VIRTUALKEY : 0);
  if (os2p::win::TranslateAccelKey(hwnd, fs, ch, vk)) return;
  os2p::win::SendToWindow(hwnd, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(ch, vk));
}

// Handles what is queued now, without waiting.
inline void Pump() {
  QMSG q;
  for (int i = 0; i < 200 && WinPeekMsg(Hab(), &q, 0, 0, 0, PM_REMOVE); ++i)
    if (q.msg != WM_QUIT) WinDispatchMsg(Hab(), &q);
}

}  // namespace wintest
