// What every window manager test shares, whichever host windowing it runs
// on: the test's main thread as the GUI thread, a wait in WinGetMsg with a
// watchdog, and recording procedures. Each test program's own header makes
// the GUI thread's queue (platform/win/tests/coretest.h headless,
// platform/qt/tests/wintest.h on Qt).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "os2.h"
#include "wininternal.h"

namespace wintest {

inline HAB& Hab() {
  static HAB hab = 0;
  return hab;
}

// How many WM_QUITs PumpUntil took from this thread's queue.
inline int& QuitsTaken() {
  static int n = 0;
  return n;
}

// Waits in WinGetMsg and dispatches, as a program's loop does, until ready()
// holds; false when the deadline passes first. ready() is checked after every
// message and, for what no message announces (a widget shown, another thread
// finished), every few milliseconds by a check queued to this thread as any
// other thread's work is: a wake-up that goes astray stalls those checks too,
// and the wait fails instead of being rescued. At the deadline the watchdog
// wakes the host's loop directly, so the failure is reported, not a hang.
inline bool PumpUntil(const std::function<bool()>& ready, int ms = 5000) {
  constexpr ULONG kCheck = 0x5eed;
  struct Shared {
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    std::atomic<bool> expired{false};
    bool returned = false;  // GUI thread only
  };
  auto shared = std::make_shared<Shared>();
  auto askForCheck = [shared] {
    os2p::win::PostToGuiThread([shared] {
      if (!shared->returned) WinPostMsg(0, WM_NULL, MPFROMLONG(kCheck), 0);
    });
  };
  std::thread watchdog([shared, askForCheck, ms] {
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(shared->mutex);
    for (;;) {
      auto next = std::min(clock::now() + std::chrono::milliseconds(5), deadline);
      if (shared->cv.wait_until(lock, next, [&] { return shared->finished; })) return;
      bool late = clock::now() >= deadline;
      if (late) shared->expired = true;
      askForCheck();
      if (!late) continue;
      // Past the queue's own wake-up, straight to the host: if that one was
      // lost, this still ends the wait, and the test fails instead of hanging.
      os2p::win::TheBackend().Wake();
      return;
    }
  });
  bool ok = false;
  QMSG q;
  for (;;) {
    if (shared->expired) break;
    if (ready()) {
      ok = true;
      break;
    }
    if (!WinGetMsg(Hab(), &q, 0, 0, 0)) {
      ++QuitsTaken();
      continue;
    }
    if (q.hwnd) WinDispatchMsg(Hab(), &q);
  }
  shared->returned = true;
  {
    std::lock_guard lock(shared->mutex);
    shared->finished = true;
  }
  shared->cv.notify_all();
  watchdog.join();
  return ok;
}

// Waits on a thread without a queue (or one that must not pump) for what
// another thread does; false at the deadline.
inline bool WaitFor(const std::function<bool()>& done, int ms = 2000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

struct Msg {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};

// Messages a recording procedure saw, with an answer for each.
struct Recorder {
  std::mutex mutex;
  std::vector<Msg> seen;
  std::function<MRESULT(const Msg&)> answer;

  std::vector<Msg> Of(ULONG msg) {
    std::lock_guard lock(mutex);
    std::vector<Msg> out;
    for (auto& m : seen)
      if (m.msg == msg) out.push_back(m);
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex);
    seen.clear();
  }
};

inline Recorder& Rec() {
  static Recorder r;
  return r;
}

inline const MRESULT kDefault = MRFROMLONG(0xdeadbeef);

inline MRESULT EXPENTRY RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  {
    std::lock_guard lock(Rec().mutex);
    Rec().seen.push_back({hwnd, msg, mp1, mp2});
  }
  if (Rec().answer) {
    MRESULT r = Rec().answer({hwnd, msg, mp1, mp2});
    if (r != kDefault) return r;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// An object window of the recording class on this thread's queue.
inline HWND MainObjectWindow() {
  WinRegisterClass(Hab(), "TestRecorder", RecordingProc, 0, 8);
  return WinCreateWindow(HWND_OBJECT, "TestRecorder", "", 0, 0, 0, 0, 0, HWND_OBJECT, HWND_BOTTOM, 0,
                         nullptr, nullptr);
}

// Runs script inside the dialog's modal loop once it is up.
inline void WhenDialogRuns(std::function<void(HWND)> script) {
  auto shared = std::make_shared<std::function<void(HWND)>>(std::move(script));
  os2p::win::SetDialogObserver([shared](HWND dlg, ULONG, bool dismissed) {
    if (dismissed) return;
    os2p::win::SetDialogObserver(nullptr);
    os2p::win::PostToGuiThread([shared, dlg] { (*shared)(dlg); });
  });
}

}  // namespace wintest
