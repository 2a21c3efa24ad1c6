/*
 * Runs real threads through DosCreateThread, DosWaitThread and _beginthread and checks what a
 * waiter gets back. Each test hands a Work on its own stack to a worker and waits for that thread
 * before it reads the result. HeldWorker stays alive until the test sets release, which lets a
 * test probe a thread that has not ended yet.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "child_process.h"
#include "os2.h"

namespace {

struct Work {
  std::atomic<bool> release{false};
  std::atomic<int> result{0};
  TID seenTid = 0;
};

// Needs far more stack than the 8 KiB the system's worker asks for.
VOID APIENTRY DeepWorker(THREADPARAM param) {
  auto* work = reinterpret_cast<Work*>(param);
  volatile char scratch[256 * 1024];
  std::memset(const_cast<char*>(scratch), 1, sizeof scratch);
  work->seenTid = DosQueryThreadId();
  // The last scratch byte was set to 1, so 1 + 41 gives the 42 the test expects once the whole 256
  // KiB has been written.
  work->result = scratch[sizeof scratch - 1] + 41;
}

VOID APIENTRY HeldWorker(THREADPARAM param) {
  auto* work = reinterpret_cast<Work*>(param);
  os2p::testing::WaitUntil([&] { return work->release.load(); });
  work->result = 1;
}

TEST(Threads, PointerArgumentAndSmallStackRequest) {
  Work work;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, DeepWorker, reinterpret_cast<THREADPARAM>(&work), 0, 8192),
            NO_ERROR);
  EXPECT_GT(tid, 1u);
  // DosWaitThread writes the ended thread's identifier back through its pointer, so a copy keeps
  // tid for the comparison below.
  TID waited = tid;
  ASSERT_EQ(DosWaitThread(&waited, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(work.result, 42);
  EXPECT_EQ(work.seenTid, tid);
  EXPECT_EQ(DosQueryThreadId(), 1u);
}

TEST(Threads, NoWaitWhileRunningThenOnceOnly) {
  Work work;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, HeldWorker, reinterpret_cast<THREADPARAM>(&work), 0, 8192),
            NO_ERROR);
  TID probe = tid;
  EXPECT_EQ(DosWaitThread(&probe, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
  work.release = true;
  probe = tid;
  ASSERT_EQ(DosWaitThread(&probe, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(work.result, 1);
  probe = tid;
  // The successful wait took the thread's record away, so the same identifier is now unknown.
  EXPECT_EQ(DosWaitThread(&probe, DCWW_WAIT), ERROR_INVALID_THREADID);
  TID self = DosQueryThreadId();
  EXPECT_EQ(DosWaitThread(&self, DCWW_WAIT), ERROR_INVALID_THREADID);
}

TEST(Threads, WaitForAnyReportsTheOneThatEnded) {
  Work held, quick;
  TID heldTid = 0, quickTid = 0;
  ASSERT_EQ(DosCreateThread(&heldTid, HeldWorker, reinterpret_cast<THREADPARAM>(&held), 0, 0), NO_ERROR);
  ASSERT_EQ(DosCreateThread(&quickTid, DeepWorker, reinterpret_cast<THREADPARAM>(&quick), 0, 0), NO_ERROR);
  TID any = 0;
  // 0 asks for whichever thread ends first; held is still waiting for its release, so quick is
  // expected.
  ASSERT_EQ(DosWaitThread(&any, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(any, quickTid);
  held.release = true;
  any = 0;
  ASSERT_EQ(DosWaitThread(&any, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(any, heldTid);
  any = 0;
  EXPECT_EQ(DosWaitThread(&any, DCWW_NOWAIT), ERROR_INVALID_THREADID);
}

void CrtWorker(void* arg) { static_cast<Work*>(arg)->result = 7; }

TEST(Threads, RunTimeStartCarriesPointerAndCanBeWaitedFor) {
  Work work;
  int tid = _beginthread(CrtWorker, nullptr, 8192, &work);
  ASSERT_GT(tid, 1);
  TID waited = TID(tid);
  ASSERT_EQ(DosWaitThread(&waited, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(work.result, 7);
}

}  // namespace
