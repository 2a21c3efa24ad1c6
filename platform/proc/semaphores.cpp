// Event semaphores of this process.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "os2.h"
#include "semaphores_internal.h"

namespace os2p::proc {
namespace {

// Event semaphores are post counters kept in a table from handle to shared object. Posting,
// resetting and waiting look the handle up under the table's mutex, let go of it and then work
// under the semaphore's own mutex, so a long wait does not hold up calls on other semaphores. A
// semaphore counts as posted while its count is above zero; a wait leaves the count alone, and a
// reset brings it back to zero.
struct EventSem {
  std::mutex mutex;
  std::condition_variable posted;
  ULONG cPosts = 0;
};

struct Semaphores {
  std::mutex mutex;
  HEV nextHandle = 1;
  std::map<HEV, std::shared_ptr<EventSem>> byHandle;
};

Semaphores& State() {
  static Semaphores semaphores;
  return semaphores;
}

// The returned reference keeps the semaphore alive after DosCloseEventSem has erased its entry, so
// a thread still inside a wait keeps a valid mutex and condition variable.
std::shared_ptr<EventSem> Lookup(HEV hev) {
  std::lock_guard lock(State().mutex);
  auto it = State().byHandle.find(hev);
  return it == State().byHandle.end() ? nullptr : it->second;
}

}  // namespace

APIRET PostEventSem(HEV hev) {
  std::shared_ptr<EventSem> sem = Lookup(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard lock(sem->mutex);
  // Read before the increment: the post that takes the count from 0 to 1 returns NO_ERROR, the
  // next one returns ERROR_ALREADY_POSTED but is still counted.
  BOOL fWasPosted = sem->cPosts > 0;
  ++sem->cPosts;
  sem->posted.notify_all();
  return fWasPosted ? ERROR_ALREADY_POSTED : NO_ERROR;
}

}  // namespace os2p::proc

using namespace os2p::proc;

APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState) {
  if (!phev || (pszName && *pszName) || (flAttr & ~ULONG(DC_SEM_SHARED)))
    return ERROR_INVALID_PARAMETER;
  auto sem = std::make_shared<EventSem>();
  sem->cPosts = fState ? 1 : 0;
  std::lock_guard lock(State().mutex);
  HEV hev = State().nextHandle++;
  State().byHandle[hev] = sem;
  *phev = hev;
  return NO_ERROR;
}

APIRET APIENTRY DosCloseEventSem(HEV hev) {
  std::lock_guard lock(State().mutex);
  return State().byHandle.erase(hev) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

APIRET APIENTRY DosPostEventSem(HEV hev) { return PostEventSem(hev); }

APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt) {
  std::shared_ptr<EventSem> sem = Lookup(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard lock(sem->mutex);
  ULONG cPosts = sem->cPosts;
  sem->cPosts = 0;
  if (pulPostCt) *pulPostCt = cPosts;
  return cPosts ? NO_ERROR : ERROR_ALREADY_RESET;
}

APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout) {
  std::shared_ptr<EventSem> sem = Lookup(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::unique_lock lock(sem->mutex);
  // The condition is tested before sleeping, so a semaphore already posted returns at once, even
  // with a timeout of 0.
  auto isPosted = [&] { return sem->cPosts > 0; };
  if (ulTimeout == SEM_INDEFINITE_WAIT) {
    sem->posted.wait(lock, isPosted);
    return NO_ERROR;
  }
  return sem->posted.wait_for(lock, std::chrono::milliseconds(ulTimeout), isPosted)
             ? NO_ERROR
             : ERROR_TIMEOUT;
}
