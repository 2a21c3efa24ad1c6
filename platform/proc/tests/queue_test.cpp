/*
 * Exercises queues from creation to close: reading order, refused names and handles, waiting
 * readers, and who holds a name within one process and between two. Where a second process is
 * needed, the test starts the QUEUE_HOLDER program, which prints the result of its own create call
 * and holds the queue until its stdin closes. Reading that line first makes sure the holder has
 * made its attempt before the test goes on.
 */
#include <gtest/gtest.h>

#include <thread>

#include "child_process.h"
#include "os2.h"
#include "testdrives.h"

namespace {

using os2p::testing::ReadLine;
using os2p::testing::SpawnWithPipes;
using os2p::testing::WaitChild;

constexpr char kName[] = "\\QUEUES\\STRTSYNC.QUE";

struct Read {
  APIRET rc = 0;
  REQUESTDATA request{};
  ULONG cb = 0;
  PVOID data = nullptr;
  BYTE priority = 0;
};

// Element code 0 asks for the next element in the queue's own order. The return code is handed
// back with the data, so callers can check failures too.
Read ReadOne(HQUEUE hq, BOOL wait) {
  Read r;
  r.rc = DosReadQueue(hq, &r.request, &r.cb, &r.data, 0, wait, &r.priority, 0);
  return r;
}

TEST(Queues, OrderOfEachKind) {
  os2p::fs::ScopedTestDrives drives;
  struct Case {
    ULONG flags;
    std::vector<ULONG> priorities;  // written in this order, request = index
    std::vector<ULONG> expected;    // requests in reading order
  };
  // Higher priorities are read first and equal ones in writing order: 1, 15, 1, 7 gives request 1
  // (15), request 3 (7), then requests 0 and 2.
  const Case cases[] = {
      {QUE_FIFO | QUE_CONVERT_ADDRESS, {0, 0, 0}, {0, 1, 2}},
      {QUE_LIFO, {0, 0, 0}, {2, 1, 0}},
      {QUE_PRIORITY, {1, 15, 1, 7}, {1, 3, 0, 2}},
  };
  for (const Case& c : cases) {
    HQUEUE hq = 0;
    ASSERT_EQ(DosCreateQueue(&hq, c.flags, "\\QUEUES\\ORDER.QUE"), NO_ERROR);
    // Left without values on purpose of the check: only the addresses are compared, as a read must
    // give back the very pointer that was written.
    int payload[8];
    for (ULONG i = 0; i < c.priorities.size(); ++i)
      ASSERT_EQ(DosWriteQueue(hq, i, sizeof(int), &payload[i], c.priorities[i]), NO_ERROR);
    ULONG count = 0;
    ASSERT_EQ(DosQueryQueue(hq, &count), NO_ERROR);
    EXPECT_EQ(count, c.priorities.size());
    for (ULONG want : c.expected) {
      Read r = ReadOne(hq, DCWW_NOWAIT);
      ASSERT_EQ(r.rc, NO_ERROR);
      EXPECT_EQ(r.request.ulData, want) << "flags " << c.flags;
      EXPECT_EQ(r.data, &payload[want]);
      EXPECT_EQ(r.request.pid, PID(getpid()));
    }
    EXPECT_EQ(ReadOne(hq, DCWW_NOWAIT).rc, ERROR_QUE_EMPTY);
    EXPECT_EQ(DosCloseQueue(hq), NO_ERROR);
  }
}

TEST(Queues, BadNamesHandlesAndElements) {
  os2p::fs::ScopedTestDrives drives;
  HQUEUE hq = 0;
  // In turn: no name, no prefix, nothing after the prefix, another prefix, and a prefix without
  // its leading backslash.
  for (PCSZ bad : {(PCSZ) nullptr, "STRTSYNC.QUE", "\\QUEUES\\", "\\PIPE\\X.QUE", "QUEUES\\X"})
    EXPECT_EQ(DosCreateQueue(&hq, QUE_FIFO, bad), ERROR_QUE_INVALID_NAME) << (bad ? bad : "null");
  // The create after this one uses the same name and must succeed, so a refused call may not leave
  // the name taken.
  EXPECT_EQ(DosCreateQueue(&hq, 3, kName), ERROR_QUE_INVALID_PRIORITY);
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kName), NO_ERROR);
  REQUESTDATA request;
  ULONG cb;
  PVOID data;
  BYTE priority;
  // The queue is empty here, yet asking for a particular element reports that element as missing
  // and not ERROR_QUE_EMPTY.
  EXPECT_EQ(DosReadQueue(hq, &request, &cb, &data, 5, DCWW_NOWAIT, &priority, 0),
            ERROR_QUE_ELEMENT_NOT_EXIST);
  EXPECT_EQ(DosCloseQueue(hq), NO_ERROR);
  EXPECT_EQ(DosCloseQueue(hq), ERROR_QUE_INVALID_HANDLE);
  EXPECT_EQ(ReadOne(hq, DCWW_NOWAIT).rc, ERROR_QUE_INVALID_HANDLE);
}

TEST(Queues, WaitingReaderGetsALaterWriteAndIsWokenByClose) {
  os2p::fs::ScopedTestDrives drives;
  HQUEUE hq = 0;
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kName), NO_ERROR);
  PID pid;
  HQUEUE writer = 0;
  ASSERT_EQ(DosOpenQueue(&pid, &writer, "\\queues\\strtsync.que"), NO_ERROR);
  EXPECT_EQ(pid, PID(getpid()));

  Read first;
  // The write may come before or after the reader starts to wait, and both orders must deliver the
  // element. The result may be looked at only after the join.
  std::thread reader([&] { first = ReadOne(hq, DCWW_WAIT); });
  static int value = 5;
  ASSERT_EQ(DosWriteQueue(writer, 77, sizeof value, &value, 0), NO_ERROR);
  reader.join();
  EXPECT_EQ(first.rc, NO_ERROR);
  EXPECT_EQ(first.request.ulData, 77u);
  EXPECT_EQ(first.cb, sizeof value);

  Read second;
  std::thread blocked([&] { second = ReadOne(hq, DCWW_WAIT); });
  // The reader may or may not be waiting yet; either way it must not hang.
  EXPECT_EQ(DosCloseQueue(hq), NO_ERROR);
  blocked.join();
  EXPECT_EQ(second.rc, ERROR_QUE_INVALID_HANDLE);
  // The handle from DosOpenQueue becomes invalid as well once the queue is closed through the
  // creator's handle.
  EXPECT_EQ(DosWriteQueue(writer, 1, 0, nullptr, 0), ERROR_QUE_INVALID_HANDLE);
}

TEST(Queues, NameIsTakenInThisProcessUntilClosedWhateverTheCase) {
  os2p::fs::ScopedTestDrives drives;
  HQUEUE first = 0, second = 0;
  ASSERT_EQ(DosCreateQueue(&first, QUE_FIFO | QUE_CONVERT_ADDRESS, kName), NO_ERROR);
  EXPECT_EQ(DosCreateQueue(&second, QUE_FIFO, "\\queues\\StrtSync.que"), ERROR_QUE_DUPLICATE);
  ASSERT_EQ(DosCloseQueue(first), NO_ERROR);
  ASSERT_EQ(DosCreateQueue(&second, QUE_FIFO, kName), NO_ERROR);
  EXPECT_EQ(DosCloseQueue(second), NO_ERROR);
}

// The name is held across processes, and the kernel frees it when its
// holder goes, however it goes.
TEST(Queues, NameHeldByAnotherProcessUntilItClosesOrDies) {
  os2p::fs::ScopedTestDrives drives;
  // The first round lets the holder finish by closing its stdin; the second kills it, so none of
  // its own cleanup runs and the name must come free all the same.
  for (bool killed : {false, true}) {
    auto holder = SpawnWithPipes({QUEUE_HOLDER, kName});
    ASSERT_GT(holder.pid, 0);
    ASSERT_EQ(ReadLine(holder.stdoutFd), "0");

    HQUEUE hq = 0;
    EXPECT_EQ(DosCreateQueue(&hq, QUE_FIFO | QUE_CONVERT_ADDRESS, kName), ERROR_QUE_DUPLICATE);
    if (killed)
      kill(holder.pid, SIGKILL);
    else
      close(holder.stdinFd);
    // The holder must be gone before the create below, or its name could still be taken.
    WaitChild(holder.pid);
    // In the other round this descriptor was closed above to end the holder, and a second close
    // could hit a number already used again.
    if (killed) close(holder.stdinFd);
    close(holder.stdoutFd);

    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO | QUE_CONVERT_ADDRESS, kName), NO_ERROR) << killed;
    // ...and now this process is the holder the other one meets.
    auto second = SpawnWithPipes({QUEUE_HOLDER, kName});
    EXPECT_EQ(ReadLine(second.stdoutFd), std::to_string(ERROR_QUE_DUPLICATE));
    close(second.stdinFd);
    WaitChild(second.pid);
    close(second.stdoutFd);
    EXPECT_EQ(DosCloseQueue(hq), NO_ERROR);
  }
}

}  // namespace
