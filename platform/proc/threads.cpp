// Threads of the personality: small identifiers like the system's, a stack
// floor for this host, and DosWaitThread on top of our own end records
// (the pthreads themselves are detached).
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "os2.h"

namespace {

// A 32-bit OS/2 thread lived on 8 KiB; code on this host (formatting, the
// C++ library, marshalled window calls) needs far more.
constexpr size_t kStackFloor = 2u * 1024 * 1024;

// Shared by the registry and the thread itself, so it lives until both have let go. Once the
// thread is registered, released and ended change only under the registry's mutex.
struct ThreadRecord {
  TID tid = 0;
  PFNTHREAD start = nullptr;
  THREADPARAM param = 0;
  bool released = false;  // no longer suspended
  bool ended = false;
};

// One condition variable announces both resumes and ends, so wakers use notify_all and each waiter
// checks its own condition again. Identifiers start at 2 because 1 belongs to the main thread.
struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  TID nextTid = 2;
  std::map<TID, std::shared_ptr<ThreadRecord>> threads;  // started, not yet waited for
};

Registry& Threads() {
  static Registry registry;
  return registry;
}

// 0 means that this thread has no identifier yet.
thread_local TID currentTid = 0;
const std::thread::id mainThread = std::this_thread::get_id();

void MarkEnded(ThreadRecord& record) {
  std::lock_guard lock(Threads().mutex);
  record.ended = true;
  Threads().changed.notify_all();
}

// Ends the record even when the thread leaves through _endthread/DosExit.
struct EndGuard {
  std::shared_ptr<ThreadRecord> record;
  ~EndGuard() { MarkEnded(*record); }
};

// Takes over the heap-allocated shared_ptr from DosCreateThread, frees it and keeps a copy of its
// own, then holds a suspended thread back until DosResumeThread sets released.
void* Trampoline(void* raw) {
  std::shared_ptr<ThreadRecord> record(*static_cast<std::shared_ptr<ThreadRecord>*>(raw));
  delete static_cast<std::shared_ptr<ThreadRecord>*>(raw);
  currentTid = record->tid;
  {
    std::unique_lock lock(Threads().mutex);
    Threads().changed.wait(lock, [&] { return record->released; });
  }
  // Made only after the wait above has given up the lock; its destructor takes the same mutex
  // through MarkEnded.
  EndGuard guard{record};
  record->start(record->param);
  return nullptr;
}

}  // namespace

// Threads not started here (the host's own) get an identifier on first ask.
TID APIENTRY DosQueryThreadId(VOID) {
  if (currentTid == 0) {
    if (std::this_thread::get_id() == mainThread) {
      currentTid = 1;
    } else {
      // Such a thread draws from the same counter but gets no record, so DosWaitThread does not
      // know its identifier.
      std::lock_guard lock(Threads().mutex);
      currentTid = Threads().nextTid++;
    }
  }
  return currentTid;
}

APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, THREADPARAM param, ULONG flag,
                                ULONG cbStack) {
  if (!ptid || !pfn) return ERROR_INVALID_PARAMETER;
  if (flag & ~ULONG(CREATE_SUSPENDED | STACK_COMMITTED)) return ERROR_INVALID_PARAMETER;

  auto record = std::make_shared<ThreadRecord>();
  record->start = pfn;
  record->param = param;
  record->released = !(flag & CREATE_SUSPENDED);
  {
    // Registered before the pthread exists, so the trampoline finds its tid set and a wait or
    // resume can find the record at once.
    std::lock_guard lock(Threads().mutex);
    record->tid = Threads().nextTid++;
    Threads().threads[record->tid] = record;
  }

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  size_t stack = cbStack < kStackFloor ? kStackFloor : size_t(cbStack);
  long page = sysconf(_SC_PAGESIZE);
  // Rounds up to whole pages: with 4096-byte pages, 2097153 becomes 513 pages, or 2101248 bytes.
  if (page > 0) stack = (stack + page - 1) / page * page;
  pthread_attr_setstacksize(&attr, stack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);

  pthread_t thread;
  auto* handoff = new std::shared_ptr<ThreadRecord>(record);
  int rc = pthread_create(&thread, &attr, Trampoline, handoff);
  pthread_attr_destroy(&attr);
  // No thread took the handoff, so it is freed here, and the record goes too, or a wait for any
  // thread would count one that never ran.
  if (rc != 0) {
    delete handoff;
    std::lock_guard lock(Threads().mutex);
    Threads().threads.erase(record->tid);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *ptid = record->tid;
  return NO_ERROR;
}

APIRET APIENTRY DosResumeThread(TID tid) {
  std::lock_guard lock(Threads().mutex);
  auto it = Threads().threads.find(tid);
  if (it == Threads().threads.end()) return ERROR_INVALID_THREADID;
  it->second->released = true;
  Threads().changed.notify_all();
  return NO_ERROR;
}

// Waits for the thread in *ptid, or for any if that is 0, and stores the identifier of the one
// that ended. Erasing the record means each end is reported to one waiter only. If several have
// ended, a wait for any takes the lowest identifier, since the map is ordered.
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option) {
  if (!ptid) return ERROR_INVALID_PARAMETER;
  if (option != DCWW_WAIT && option != DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
  TID self = DosQueryThreadId();
  TID wanted = *ptid;
  if (wanted != 0 && wanted == self) return ERROR_INVALID_THREADID;

  auto& reg = Threads();
  std::unique_lock lock(reg.mutex);
  auto findEnded = [&]() -> TID {
    if (wanted != 0) {
      auto it = reg.threads.find(wanted);
      return it != reg.threads.end() && it->second->ended ? wanted : 0;
    }
    for (auto& [tid, record] : reg.threads)
      if (record->ended) return tid;
    return 0;
  };
  // For a wait on any thread the caller's own record does not count, or a lone worker would wait
  // for itself forever.
  auto waitable = [&] {
    if (wanted != 0) return reg.threads.count(wanted) != 0;
    for (auto& [tid, record] : reg.threads)
      if (tid != self) return true;
    return false;
  };

  if (!waitable()) return ERROR_INVALID_THREADID;
  TID ended = findEnded();
  if (!ended) {
    if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
    // The lock is open while waiting, so another waiter may collect the record first; the second
    // condition then ends this wait with an error instead of leaving it blocked.
    reg.changed.wait(lock, [&] { return (ended = findEnded()) != 0 || !waitable(); });
    if (!ended) return ERROR_INVALID_THREADID;
  }
  reg.threads.erase(ended);
  *ptid = ended;
  return NO_ERROR;
}

// On the main thread even EXIT_THREAD ends the process. _Exit skips atexit handlers and static
// destructors, so the stdio buffers are flushed by hand first.
VOID APIENTRY DosExit(ULONG action, ULONG result) {
  if (action == EXIT_THREAD && std::this_thread::get_id() != mainThread) pthread_exit(nullptr);
  std::fflush(nullptr);
  std::_Exit(int(result));
}

APIRET APIENTRY DosSleep(ULONG msec) {
  if (msec == 0)
    sched_yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
  return NO_ERROR;
}

namespace {

struct CrtStart {
  void (*start)(void*);
  void* arg;
};

// Unpacks the start function and its argument, which travel together because a THREADPARAM holds a
// single value. The block is freed before start runs, so it is not kept for the thread's lifetime.
void APIENTRY CrtTrampoline(THREADPARAM param) {
  std::unique_ptr<CrtStart> crt(reinterpret_cast<CrtStart*>(param));
  auto start = crt->start;
  void* arg = crt->arg;
  crt.reset();
  start(arg);
}

}  // namespace

int _beginthread(void (*start)(void*), void* /*stack*/, unsigned stackSize, void* arg) {
  if (!start) return -1;
  auto* crt = new CrtStart{start, arg};
  TID tid = 0;
  if (DosCreateThread(&tid, CrtTrampoline, reinterpret_cast<THREADPARAM>(crt), CREATE_READY,
                      stackSize) != NO_ERROR) {
    // The trampoline never ran, so the block still belongs to this function.
    delete crt;
    return -1;
  }
  return int(tid);
}

void _endthread(void) { DosExit(EXIT_THREAD, 0); }
