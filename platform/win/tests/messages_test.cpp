// Queues and messages on the headless host: order, WM_QUIT, sends across
// threads (a waiting sender still handles what is sent to it), shutdown, the
// GUI thread's wake-up, window words and subclassing.
#include <atomic>
#include <thread>

#include "coretest.h"

using namespace wintest;

namespace {

// The test messages lie above WM_USER, so they cannot be mistaken for system messages when a
// procedure passes them on to WinDefWindowProc.
constexpr ULONG UM_PING = WM_USER + 1;
constexpr ULONG UM_ASKBACK = WM_USER + 2;
constexpr ULONG UM_BACK = WM_USER + 3;
constexpr ULONG UM_SENTINEL = WM_USER + 4;

// A worker thread with its own queue and object window.
class Worker {
 public:
  // The thread makes the queue, class and window itself, because a window belongs to the queue of
  // the thread that creates it. The constructor returns once ready_ is set, or after five seconds
  // without it.
  explicit Worker(PFNWP proc, bool cancelShutdown = false) {
    thread_ = std::thread([this, proc, cancelShutdown] {
      HAB hab = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab, 0);
      // Done before ready_ is set, so a test that posts a shutdown after the constructor returns
      // finds this queue already excluded.
      if (cancelShutdown) WinCancelShutdown(hmq, TRUE);
      WinRegisterClass(hab, "TestWorker", proc, 0, 4);
      hwnd_ = WinCreateWindow(HWND_OBJECT, "TestWorker", "", 0, 0, 0, 0, 0, HWND_OBJECT, HWND_BOTTOM, 0,
                              nullptr, nullptr);
      tid_ = std::this_thread::get_id();
      // Set after hwnd_ and tid_, which are plain members: a thread that has seen this atomic turn
      // true may read both without a lock.
      ready_ = true;
      QMSG q;
      while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
      // Tells the destructor that the loop is over and needs no WM_QUIT. The window still exists
      // for a moment after this turns true.
      quitSeen_ = true;
      WinDestroyWindow(hwnd_);
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready_ && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  // Ends the loop through the window's queue unless a quit already did, then joins. A std::thread
  // destroyed while joinable terminates the process, and the join also means that window and queue
  // are gone when this returns.
  ~Worker() {
    if (!quitSeen_) WinPostMsg(hwnd_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  std::thread::id tid() const { return tid_; }
  bool quitSeen() const { return quitSeen_; }

 private:
  // Empty until the constructor body assigns it, so the thread starts only after the members
  // declared below have their initial values.
  std::thread thread_;
  std::atomic<bool> ready_{false}, quitSeen_{false};
  HWND hwnd_ = 0;
  std::thread::id tid_;
};

TEST(Messages, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
  Rec().Clear();
  HWND hwnd = MainObjectWindow();
  ASSERT_NE(hwnd, 0u);
  // Half from this thread, the rest from a thread without a queue.
  for (int i = 0; i < 5000; ++i) WinPostMsg(hwnd, UM_PING, MPFROMLONG(i), 0);
  // Started after the first half is queued, so the order across both threads is fixed: 0 to 4999,
  // then 5000 to 9999. WM_QUIT is posted last and must not overtake a ping.
  std::thread poster([hwnd] {
    for (int i = 5000; i < 10000; ++i) WinPostMsg(hwnd, UM_PING, MPFROMLONG(i), 0);
    WinPostMsg(hwnd, WM_QUIT, 0, 0);
  });
  QMSG q;
  int loops = 0;
  while (WinGetMsg(Hab(), &q, 0, 0, 0)) {
    WinDispatchMsg(Hab(), &q);
    ++loops;
  }
  poster.join();
  // q still holds the message that made WinGetMsg return false. That one is never dispatched, so
  // loops stays at 10000 and not 10001.
  EXPECT_EQ(q.msg, ULONG(WM_QUIT));
  auto pings = Rec().Of(UM_PING);
  ASSERT_EQ(pings.size(), 10000u);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(LONGFROMMP(pings[size_t(i)].mp1), ULONG(i)) << "at " << i;
  EXPECT_EQ(loops, 10000);
  WinDestroyWindow(hwnd);
}

// Each step of the exchange takes the next number from this counter, so a smaller number means an
// earlier step on whichever thread it ran.
std::atomic<int> g_order{0};
std::atomic<int> g_askStart{0}, g_backAt{0}, g_askEnd{0};
std::thread::id g_backThread;
HWND g_mainWindow = 0;

// Runs on the worker's thread while the main thread is blocked in its own WinSendMsg. The nested
// send can finish only if that blocked thread still handles messages sent to it.
MRESULT EXPENTRY AskBackProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_ASKBACK) {
    g_askStart = ++g_order;
    // Sending back to the thread that waits for this very message.
    MRESULT r = WinSendMsg(g_mainWindow, UM_BACK, mp1, 0);
    g_askEnd = ++g_order;
    // With mp1 of 4 the main window answers 5 and this returns 50, so the final result proves that
    // both legs ran.
    return MRFROMLONG(LONGFROMMR(r) * 10);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Messages, CrossThreadSendWaitsAndTheWaitingSenderHandlesSendsToItself) {
  Rec().Clear();
  // Set before the worker starts, since AskBackProc reads it on the worker's thread.
  g_mainWindow = MainObjectWindow();
  Rec().answer = [](const Msg& m) -> MRESULT {
    // kDefault makes RecordingProc carry on to WinDefWindowProc, so only UM_BACK gets an answer of
    // its own.
    if (m.msg != UM_BACK) return kDefault;
    g_backAt = ++g_order;
    g_backThread = std::this_thread::get_id();
    return MRFROMLONG(LONGFROMMP(m.mp1) + 1);
  };
  Worker worker(AskBackProc);
  MRESULT r = WinSendMsg(worker.hwnd(), UM_ASKBACK, MPFROMLONG(4), 0);
  EXPECT_EQ(LONGFROMMR(r), 50u);
  EXPECT_LT(g_askStart, g_backAt);
  EXPECT_LT(g_backAt, g_askEnd);
  EXPECT_EQ(g_backThread, std::this_thread::get_id()) << "the reply ran on the window's own thread";
  // The recorder is shared by the tests of this program, so an answer left in place would also
  // apply to later ones.
  Rec().answer = nullptr;
  WinDestroyWindow(g_mainWindow);
}

// Atomic because the worker's thread raises it while the test's thread polls it.
std::atomic<int> g_sentinels{0};
MRESULT EXPENTRY SentinelProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_SENTINEL) ++g_sentinels;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Messages, SystemShutdownQuitsOnlyQueuesThatDidNotCancelIt) {
  Worker excluded(SentinelProc, /*cancelShutdown=*/true);
  Worker included(SentinelProc, /*cancelShutdown=*/false);
  g_sentinels = 0;
  os2p::win::PostSystemShutdown();
  // The main queue got its WM_QUIT too; take it so it does not end a later loop.
  int quits = QuitsTaken();
  // PumpUntil counts each WM_QUIT it takes and keeps looping, so a count above the one noted
  // before shows that this queue's own quit has been removed.
  ASSERT_TRUE(PumpUntil([&] { return QuitsTaken() > quits; }));
  // Posted after the shutdown: a WM_QUIT in this queue would be reached first and end the loop, so
  // a counted sentinel shows that none was there.
  WinPostMsg(excluded.hwnd(), UM_SENTINEL, 0, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((!included.quitSeen() || g_sentinels < 1) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_TRUE(included.quitSeen());
  EXPECT_FALSE(excluded.quitSeen()) << "a queue that cancelled shutdown keeps running";
  EXPECT_EQ(g_sentinels, 1);
}

TEST(Messages, SendToADestroyedQueueReturnsInsteadOfHanging) {
  HWND stale;
  {
    // The inner scope runs the destructor, which joins the thread, so stale names a window whose
    // queue is already destroyed.
    Worker w(SentinelProc);
    stale = w.hwnd();
  }
  EXPECT_FALSE(WinIsWindow(Hab(), stale));
  EXPECT_EQ(WinSendMsg(stale, UM_PING, 0, 0), MRESULT(0));
  EXPECT_FALSE(WinPostMsg(stale, UM_PING, 0, 0));
}

MRESULT EXPENTRY PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Windows, WordsHoldPointersRelationsAndIdentifiers) {
  ASSERT_TRUE(WinRegisterClass(Hab(), "Worded", PlainProc, 0, 4));
  HWND owner = MainObjectWindow();
  // Parent and owner are deliberately different windows, so the queries below can tell the two
  // relations apart.
  HWND w = WinCreateWindow(HWND_OBJECT, "Worded", "x", 0, 0, 0, 0, 0, owner, HWND_TOP, 42, nullptr, nullptr);
  ASSERT_NE(w, 0u);
  int value = 7;
  EXPECT_TRUE(WinSetWindowPtr(w, QWL_USER, &value));
  EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &value) << "a whole pointer fits in 4 bytes of words";
  EXPECT_TRUE(WinSetWindowULong(w, QWL_USER, 0x12345678));
  EXPECT_EQ(WinQueryWindowULong(w, QWL_USER), 0x12345678u);
  // The class was registered with 4 bytes of words, offsets 0 to 3, so a ULONG at offset 4 starts
  // just beyond them.
  EXPECT_FALSE(WinSetWindowULong(w, 4, 1)) << "past the class's window words";
  EXPECT_EQ(WinGetLastError(Hab()), MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
  EXPECT_EQ(WinGetLastError(Hab()), 0u) << "reading the error clears it";
  EXPECT_EQ(WinQueryWindow(w, QW_OWNER), owner);
  EXPECT_EQ(WinQueryWindow(w, QW_PARENT), HWND(HWND_OBJECT));
  EXPECT_EQ(WinWindowFromID(HWND_OBJECT, 42), w);
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 42);
  char name[16];
  // The returned length leaves out the terminating NUL: 6 for "Worded".
  EXPECT_EQ(WinQueryClassName(w, sizeof name, name), 6);
  EXPECT_STREQ(name, "Worded");
  EXPECT_TRUE(WinDestroyWindow(w));
  EXPECT_FALSE(WinIsWindow(Hab(), w));
  EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), nullptr);
  WinDestroyWindow(owner);
}

std::vector<std::string> g_calls;
// What WinSubclassWindow returned. Sub forwards through it, so it has to be set before a message
// reaches Sub.
PFNWP g_oldProc = nullptr;
MRESULT EXPENTRY Base(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != UM_PING) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  g_calls.push_back("base");
  return MRFROMLONG(1);
}
// A ping with mp1 of 0 stops here with result 2; every other message, pings with another mp1
// included, goes on to the class's procedure.
MRESULT EXPENTRY Sub(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_PING) {
    g_calls.push_back("sub");
    if (LONGFROMMP(mp1) == 0) return MRFROMLONG(2);  // swallowed
  }
  return g_oldProc(hwnd, msg, mp1, mp2);
}

TEST(Windows, SubclassSeesMessagesFirstAndDecidesWhetherTheClassDoes) {
  WinRegisterClass(Hab(), "Base", Base, 0, 0);
  HWND w = WinCreateWindow(HWND_OBJECT, "Base", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  g_oldProc = WinSubclassWindow(w, Sub);
  ASSERT_EQ(g_oldProc, &Base);
  g_calls.clear();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(w, UM_PING, MPFROMLONG(1), 0)), 1u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(w, UM_PING, MPFROMLONG(0), 0)), 2u);
  WinPostMsg(w, UM_PING, MPFROMLONG(1), 0);
  // A posted message runs only when this thread pumps. Five entries are due: two from the first
  // send, one from the swallowed send and two from the post.
  PumpUntil([] { return g_calls.size() >= 5; });
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sub", "base", "sub", "sub", "base"}));
  WinDestroyWindow(w);
}

TEST(Windows, DestroyTellsParentsBeforeChildren) {
  Rec().Clear();
  WinRegisterClass(Hab(), "TestRecorder", RecordingProc, 0, 8);
  HWND parent = WinCreateWindow(HWND_OBJECT, "TestRecorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  HWND child = WinCreateWindow(parent, "TestRecorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 2, nullptr, nullptr);
  // A single call on the parent also destroys the child, and each window records its own
  // WM_DESTROY.
  WinDestroyWindow(parent);
  auto d = Rec().Of(WM_DESTROY);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].hwnd, parent);
  EXPECT_EQ(d[1].hwnd, child);
  EXPECT_FALSE(WinIsWindow(Hab(), child));
}

TEST(Windows, CreationAbortedByWmCreateGivesNoWindow) {
  Rec().Clear();
  // TRUE in answer to WM_CREATE tells the system to give up the window; other messages get default
  // handling.
  Rec().answer = [](const Msg& m) -> MRESULT { return m.msg == WM_CREATE ? MRFROMLONG(TRUE) : kDefault; };
  WinRegisterClass(Hab(), "TestRecorder", RecordingProc, 0, 8);
  HWND w = WinCreateWindow(HWND_OBJECT, "TestRecorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  Rec().answer = nullptr;
  EXPECT_EQ(w, 0u);
  // The window that was refused still hears WM_DESTROY once, although its creator only ever sees a
  // handle of 0.
  EXPECT_EQ(Rec().Of(WM_DESTROY).size(), 1u);
  EXPECT_EQ(WinCreateWindow(HWND_OBJECT, "NoSuchClass", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr), 0u);
}

}  // namespace

namespace {

TEST(Queues, TheGuiThreadCanEndItsQueueAndMakeANewOne) {
  // The test holds no copy of the queue's handle, so it reads it from the words of a window made
  // on that queue.
  HMQ old = HMQ(WinQueryWindowULong(MainObjectWindow(), QWL_HMQ));
  ASSERT_TRUE(WinDestroyMsgQueue(old));
  EXPECT_FALSE(os2p::win::IsGuiThread());
  ASSERT_NE(WinCreateMsgQueue(Hab(), 0), 0u);
  EXPECT_TRUE(os2p::win::IsGuiThread()) << "the same thread is the GUI thread again";
  // Its queue is pumped with the host's events again: a worker's send is answered.
  Rec().Clear();
  HWND w = MainObjectWindow();
  std::atomic<bool> answered{false};
  std::thread t([&] {
    WinSendMsg(w, UM_PING, MPFROMLONG(1), 0);
    answered = true;
  });
  // The sender is blocked until this thread handles its message, so pumping has to come before the
  // join; the other way round, both would wait forever.
  EXPECT_TRUE(PumpUntil([&] { return answered.load(); }));
  t.join();
  EXPECT_EQ(Rec().Of(UM_PING).size(), 1u);
  WinDestroyWindow(w);
}

}  // namespace

namespace {

// The wake-up protocol with the host under the test's control: a call
// queues work for the GUI thread and then spins the host's loop itself, as
// a toolkit's input helper or drag does. That nested loop delivers the
// wake-up meant for the work; the GUI thread must still wake for the next.
TEST(Queues, AWakeUpTakenByTheHostsNestedLoopStillLeavesTheNextOneWorking) {
  Rec().Clear();
  HWND hwnd = MainObjectWindow();
  std::atomic<bool> innerRan{false};
  std::atomic<int> blocksBeforeInner{0};
  std::atomic<bool> waitedAgain{false};
  std::thread other([&] {
    os2p::win::PostToGuiThread([&] {
      os2p::win::PostToGuiThread([&] {
        // Counted inside the inner call, so a block after this number can only be a wait that
        // began once the nested loop had run the work.
        blocksBeforeInner = Host().Blocks();
        innerRan = true;
      });
      Host().SpinNestedLoop();
    });
    // Without the inner call there is no block count to compare with. Returning leaves waitedAgain
    // false, and the checks below report it.
    if (!WaitFor([&] { return innerRan.load(); })) return;
    // The GUI thread is back in its wait: the next call must wake it.
    waitedAgain = Host().WaitForBlockAfter(blocksBeforeInner);
    // The ping is posted from inside the queued call, so it arrives only if the GUI thread woke
    // and ran that call.
    os2p::win::PostToGuiThread([hwnd] { WinPostMsg(hwnd, UM_PING, MPFROMLONG(99), 0); });
  });
  bool arrived = PumpUntil([] { return !Rec().Of(UM_PING).empty(); }, 2000);
  other.join();
  EXPECT_TRUE(innerRan.load());
  EXPECT_TRUE(waitedAgain.load()) << "the GUI thread never went back to waiting";
  EXPECT_TRUE(arrived) << "the call queued after the nested loop never ran";
  WinDestroyWindow(hwnd);
}

// A worker's window is shown by the GUI thread: every call of the back end
// is made there, and the host ends up showing what the worker asked for.
TEST(Threads, TheHostHearsOfAWorkersWindowOnlyOnTheGuiThread) {
  int offBefore = Host().CallsOffGuiThread();
  std::atomic<HWND> made{0};
  std::atomic<bool> stop{false}, done{false};
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "WorkerWindow", RecordingProc, 0, 0);
    HWND w = WinCreateWindow(HWND_DESKTOP, "WorkerWindow", "from a worker", 0, 10, 10, 120, 80, 0, HWND_TOP,
                             1, nullptr, nullptr);
    // Place, size, visibility, text and enabled state all differ from what creation gave, so the
    // checks below cannot pass on the initial values.
    WinSetWindowPos(w, HWND_TOP, 20, 30, 150, 90, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    WinSetWindowText(w, "renamed");
    WinEnableWindow(w, FALSE);
    // Published after the last change, so the main thread does not look at a half-configured
    // window.
    made = w;
    // Keeps the window alive while the main thread inspects it, for five seconds at most.
    WaitFor([&] { return stop.load(); }, 5000);
    WinDestroyWindow(w);
    WinDestroyMsgQueue(hmq);
    done = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return made.load() != 0; }));
  headless::Widget shown = Host().WidgetOf(made);
  EXPECT_EQ(shown.hwnd, made.load());
  EXPECT_EQ((std::vector<LONG>{shown.x, shown.y, shown.cx, shown.cy}), (std::vector<LONG>{20, 30, 150, 90}));
  EXPECT_TRUE(shown.visible);
  EXPECT_FALSE(shown.enabled);
  EXPECT_EQ(shown.text, "renamed");
  stop = true;
  // Pumps before joining, because removing the widget needs the GUI thread while the worker tears
  // its window down.
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_FALSE(Host().HasWidget(made)) << "the widget went with its window";
  EXPECT_EQ(Host().CallsOffGuiThread(), offBefore);
}

}  // namespace
