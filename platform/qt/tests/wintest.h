// What the window manager's tests share: one GUI thread with a queue (the
// test's main thread), pumping with a deadline, and recording procedures.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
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

// Dispatches messages and Qt events until ready() or the deadline.
inline bool PumpUntil(const std::function<bool()>& ready, int ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  QMSG q;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    bool any = false;
    while (WinPeekMsg(Hab(), &q, 0, 0, 0, PM_REMOVE)) {
      any = true;
      if (q.msg != WM_QUIT) WinDispatchMsg(Hab(), &q);
      if (ready()) return true;
    }
    if (!any) QThread::usleep(200);
  }
  return true;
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
