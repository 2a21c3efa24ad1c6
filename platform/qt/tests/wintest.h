// The window manager's tests on the Qt back end: the shared fixture
// (pmtest.h) with the GUI thread's queue made on real widgets, offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include "pmtest.h"
#include "qtwin.h"

namespace wintest {

class PmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Hab() = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(Hab(), 0), 0u) << "no message queue (is QT_QPA_PLATFORM set?)";
  }
};

inline ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new PmEnvironment);

inline void Pump() {
  QMSG q;
  for (int i = 0; i < 50 && WinPeekMsg(Hab(), &q, 0, 0, 0, PM_REMOVE); ++i)
    if (q.msg != WM_QUIT) WinDispatchMsg(Hab(), &q);
  QCoreApplication::processEvents();
}

}  // namespace wintest
