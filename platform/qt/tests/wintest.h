// What the window manager's tests share: one GUI thread with a queue (the
// test's main thread), waiting in WinGetMsg with a watchdog, and recording
// procedures.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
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

#include "os2.h"
#include "qtwin.h"
#include "wininternal.h"

namespace wintest {

inline HAB& Hab() {
  static HAB hab = 0;
  return hab;
}

class PmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Hab() = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(Hab(), 0), 0u) << "no message queue (is QT_QPA_PLATFORM set?)";
  }
};

inline ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new PmEnvironment);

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
      QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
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

inline void Pump() {
  QMSG q;
  for (int i = 0; i < 50 && WinPeekMsg(Hab(), &q, 0, 0, 0, PM_REMOVE); ++i)
    if (q.msg != WM_QUIT) WinDispatchMsg(Hab(), &q);
  QCoreApplication::processEvents();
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

inline MRESULT EXPENTRY RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  {
    std::lock_guard lock(Rec().mutex);
    Rec().seen.push_back({hwnd, msg, mp1, mp2});
  }
  if (Rec().answer) {
    MRESULT r = Rec().answer({hwnd, msg, mp1, mp2});
    if (r != MRFROMLONG(0xdeadbeef)) return r;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline const MRESULT kDefault = MRFROMLONG(0xdeadbeef);

}  // namespace wintest
