// Queues on Qt's event loop: a wake-up taken by one of Qt's nested loops,
// and a message box once the GUI thread's queue is gone. The rest of the
// queues' behaviour is the core's own (platform/win/tests).
#include <QAbstractEventDispatcher>
#include <atomic>
#include <thread>

#include "wintest.h"

using namespace wintest;

namespace {

constexpr ULONG UM_PING = WM_USER + 1;

TEST(Queues, AWakeUpTakenByANestedHostLoopLeavesTheNextOneWorking) {
  Rec().Clear();
  HWND hwnd = MainObjectWindow();
  std::atomic<int> blocks{0};
  auto counting = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                   [&] { ++blocks; });
  std::atomic<bool> innerRan{false};
  std::atomic<int> blocksBeforeInner{0};
  std::atomic<bool> waitedAgain{false};
  std::thread other([&] {
    // A call that queues work for its own thread and then spins the host's
    // loop, as an input helper or a drag does: the nested loop takes the
    // wake-up event of that work.
    os2p::win::PostToGuiThread([&] {
      os2p::win::PostToGuiThread([&] {
        blocksBeforeInner = blocks.load();
        innerRan = true;
      });
      QCoreApplication::processEvents();
    });
    if (!WaitFor([&] { return innerRan.load(); })) return;
    // The GUI thread is back in its wait: the next call must wake it.
    waitedAgain = WaitFor([&] { return blocks > blocksBeforeInner; });
    os2p::win::PostToGuiThread([hwnd] { WinPostMsg(hwnd, UM_PING, MPFROMLONG(99), 0); });
  });
  bool arrived = PumpUntil([] { return !Rec().Of(UM_PING).empty(); }, 2000);
  other.join();
  QObject::disconnect(counting);
  EXPECT_TRUE(innerRan.load());
  EXPECT_TRUE(waitedAgain.load()) << "the GUI thread never went back to waiting";
  EXPECT_TRUE(arrived) << "the call queued after the nested loop never ran";
  WinDestroyWindow(hwnd);
}

TEST(Queues, AMessageBoxAfterTheQueueIsGoneIsAnsweredNotWaitedFor) {
  // What a failed check after the program's loop does: no queue, a box.
  HMQ hmq = HMQ(WinQueryWindowULong(MainObjectWindow(), QWL_HMQ));
  ASSERT_TRUE(WinDestroyMsgQueue(hmq));
  testing::internal::CaptureStderr();
  ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Line:1\nFile:demo\nExpression:rc == 0",
                               "Check failed", 0, MB_YESNO);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, ULONG(MBID_YES));
  EXPECT_NE(err.find("Expression:rc == 0"), std::string::npos);
  ASSERT_NE(WinCreateMsgQueue(Hab(), 0), 0u);
}

}  // namespace
