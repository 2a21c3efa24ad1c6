// Queues of this process. The name is held user-wide (queue_names.h); the
// elements live here, because only the creating process reads a queue.
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "os2.h"
#include "queue_names.h"
#include "queues_internal.h"
#include "semaphores_internal.h"

namespace os2p::proc {

// For an element from DosWriteQueue, data is the writer's own pointer and owned is null; for one
// from PostSessionEnd, data points into owned.
struct Element {
  REQUESTDATA request{};
  ULONG cbData = 0;
  PVOID data = nullptr;
  BYTE priority = 0;
  std::shared_ptr<std::vector<BYTE>> owned;  // data written by the personality
};

// Shared by the handle table, the name table and readers blocked in DosReadQueue, so it can
// outlive DosCloseQueue; closed tells such a reader that the queue has ended. The mutex in State()
// guards the fields.
struct QueueObject {
  std::string name;
  ULONG order = QUE_FIFO;
  int nameFd = -1;
  bool closed = false;
  std::deque<Element> elements;
  std::shared_ptr<std::vector<BYTE>> lastRead;  // keeps read system data alive
  std::condition_variable arrived;
  HEV hevArrival = 0;  // posted at the next write, for a reader that did not wait
};

namespace {

// Only the handle from DosCreateQueue has creator set. It alone may purge, and closing it ends the
// queue for the other handles too.
struct Handle {
  QueueRef queue;
  bool creator = false;
};

// One mutex covers both tables and the contents of the queues they refer to. Handles count up from
// 1.
struct Queues {
  std::mutex mutex;
  HQUEUE nextHandle = 1;
  std::map<HQUEUE, Handle> handles;
  std::map<std::string, QueueRef> byName;
};

Queues& State() {
  static Queues queues;
  return queues;
}

// Inserts by the queue's order; with QUE_PRIORITY higher priorities come
// first and equal ones keep their arrival order.
void Insert(QueueObject& queue, Element element) {
  switch (queue.order) {
    case QUE_LIFO:
      queue.elements.push_front(std::move(element));
      break;
    case QUE_PRIORITY: {
      // Walks past elements of equal or higher priority: with 9, 5, 5, 2 queued, a new 5 lands
      // just before the 2.
      auto it = queue.elements.begin();
      while (it != queue.elements.end() && it->priority >= element.priority) ++it;
      queue.elements.insert(it, std::move(element));
      break;
    }
    default:
      queue.elements.push_back(std::move(element));
  }
  queue.arrived.notify_all();
  // The exchange clears the handle, so each registration is posted once; a reader wanting another
  // post must find the queue empty and register again.
  if (queue.hevArrival) PostEventSem(std::exchange(queue.hevArrival, HEV(0)));
}

// The caller must hold the State() mutex. The returned reference keeps the queue alive even after
// its handle is erased; an unknown handle gives null and leaves creator unset.
QueueRef Lookup(HQUEUE hq, bool* creator = nullptr) {
  auto it = State().handles.find(hq);
  if (it == State().handles.end()) return nullptr;
  if (creator) *creator = it->second.creator;
  return it->second.queue;
}

}  // namespace

QueueRef FindQueue(const char* name) {
  std::string canonical;
  if (!CanonicalQueueName(name, canonical)) return nullptr;
  std::lock_guard lock(State().mutex);
  auto it = State().byName.find(canonical);
  return it == State().byName.end() ? nullptr : it->second;
}

void PostSessionEnd(const QueueRef& queue, USHORT session, USHORT result) {
  if (!queue) return;
  std::lock_guard lock(State().mutex);
  // The queue may have been closed after the caller obtained its reference, so this is checked
  // under the lock and the notice is dropped.
  if (queue->closed) return;
  Element element;
  element.request.pid = PID(getpid());
  element.request.ulData = 0;
  // The reader gets two USHORTs, the session first and the result directly behind it.
  element.owned = std::make_shared<std::vector<BYTE>>(2 * sizeof(USHORT));
  std::memcpy(element.owned->data(), &session, sizeof session);
  std::memcpy(element.owned->data() + sizeof session, &result, sizeof result);
  element.cbData = ULONG(element.owned->size());
  element.data = element.owned->data();
  Insert(*queue, std::move(element));
}

}  // namespace os2p::proc

using namespace os2p::proc;

APIRET APIENTRY DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName) {
  if (!phq) return ERROR_INVALID_PARAMETER;
  // The low two bits carry the order. A value of 6 is QUE_PRIORITY with QUE_CONVERT_ADDRESS; 7
  // gives order 3, which is refused.
  ULONG order = priority & 3;
  if (order > QUE_PRIORITY || (priority & ~ULONG(3 | QUE_CONVERT_ADDRESS)))
    return ERROR_QUE_INVALID_PRIORITY;
  std::string canonical;
  if (!CanonicalQueueName(pszName, canonical)) return ERROR_QUE_INVALID_NAME;

  std::lock_guard lock(State().mutex);
  if (State().byName.count(canonical)) return ERROR_QUE_DUPLICATE;
  int fd = -1;
  // The name is held before either table changes, so a failure here leaves nothing to undo.
  if (APIRET rc = HoldQueueName(canonical, fd); rc != NO_ERROR) return rc;

  auto queue = std::make_shared<QueueObject>();
  queue->name = canonical;
  queue->order = order;
  queue->nameFd = fd;
  HQUEUE hq = State().nextHandle++;
  State().handles[hq] = Handle{queue, true};
  State().byName[canonical] = queue;
  *phq = hq;
  return NO_ERROR;
}

APIRET APIENTRY DosOpenQueue(PPID ppid, PHQUEUE phq, PCSZ pszName) {
  if (!ppid || !phq) return ERROR_INVALID_PARAMETER;
  std::string canonical;
  if (!CanonicalQueueName(pszName, canonical)) return ERROR_QUE_INVALID_NAME;
  std::lock_guard lock(State().mutex);
  // The search covers queues created in this process, which is why the owner reported below is its
  // own pid.
  auto it = State().byName.find(canonical);
  if (it == State().byName.end()) return ERROR_QUE_NAME_NOT_EXIST;
  HQUEUE hq = State().nextHandle++;
  State().handles[hq] = Handle{it->second, false};
  *phq = hq;
  *ppid = PID(getpid());
  return NO_ERROR;
}

APIRET APIENTRY DosWriteQueue(HQUEUE hq, ULONG request, ULONG cbData, PVOID pbData,
                              ULONG priority) {
  std::lock_guard lock(State().mutex);
  QueueRef queue = Lookup(hq);
  if (!queue) return ERROR_QUE_INVALID_HANDLE;
  if (priority > 15) return ERROR_QUE_INVALID_PRIORITY;
  Element element;
  element.request.pid = PID(getpid());
  element.request.ulData = request;
  element.cbData = cbData;
  // Only the pointer is queued, so the buffer must stay valid until the reader has finished with
  // it.
  element.data = pbData;
  element.priority = BYTE(priority);
  Insert(*queue, std::move(element));
  return NO_ERROR;
}

APIRET APIENTRY DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf,
                             ULONG element, BOOL wait, PBYTE ppriority, HEV hsem) {
  if (!pRequest || !pcbData || !ppbuf) return ERROR_INVALID_PARAMETER;
  if (wait != DCWW_WAIT && wait != DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
  std::unique_lock lock(State().mutex);
  QueueRef queue = Lookup(hq);
  if (!queue) return ERROR_QUE_INVALID_HANDLE;
  if (element != 0) return ERROR_QUE_ELEMENT_NOT_EXIST;
  if (queue->elements.empty()) {
    if (wait == DCWW_NOWAIT) {
      // One semaphore is remembered per queue; a later reader's replaces it, while a zero hsem
      // leaves it in place.
      if (hsem) queue->hevArrival = hsem;
      return ERROR_QUE_EMPTY;
    }
    // Waiting releases the mutex, so writers and DosCloseQueue can get in. The condition is tested
    // again on waking, since another reader may have taken the element first.
    queue->arrived.wait(lock, [&] { return queue->closed || !queue->elements.empty(); });
    // Must come before front(): closing empties the deque.
    if (queue->closed) return ERROR_QUE_INVALID_HANDLE;
  }
  Element first = std::move(queue->elements.front());
  queue->elements.pop_front();
  // A session notice's buffer lives until the next read from this queue or its close; reading a
  // written element stores null and so frees the earlier buffer.
  queue->lastRead = first.owned;
  *pRequest = first.request;
  *pcbData = first.cbData;
  *ppbuf = first.data;
  if (ppriority) *ppriority = first.priority;
  return NO_ERROR;
}

APIRET APIENTRY DosQueryQueue(HQUEUE hq, PULONG pcbEntries) {
  if (!pcbEntries) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(State().mutex);
  QueueRef queue = Lookup(hq);
  if (!queue) return ERROR_QUE_INVALID_HANDLE;
  *pcbEntries = ULONG(queue->elements.size());
  return NO_ERROR;
}

APIRET APIENTRY DosPurgeQueue(HQUEUE hq) {
  std::lock_guard lock(State().mutex);
  bool creator = false;
  QueueRef queue = Lookup(hq, &creator);
  if (!queue) return ERROR_QUE_INVALID_HANDLE;
  if (!creator) return ERROR_QUE_PROC_NOT_OWNED;
  queue->elements.clear();
  return NO_ERROR;
}

APIRET APIENTRY DosCloseQueue(HQUEUE hq) {
  std::lock_guard lock(State().mutex);
  bool creator = false;
  QueueRef queue = Lookup(hq, &creator);
  if (!queue) return ERROR_QUE_INVALID_HANDLE;
  State().handles.erase(hq);
  // Closing an opened handle leaves the queue, its elements and its name in place.
  if (!creator) return NO_ERROR;

  // erase returns the following iterator, which keeps the loop valid while the queue's remaining
  // handles go.
  for (auto it = State().handles.begin(); it != State().handles.end();)
    it = it->second.queue == queue ? State().handles.erase(it) : std::next(it);
  State().byName.erase(queue->name);
  queue->closed = true;
  queue->elements.clear();
  queue->lastRead.reset();
  // Blocked readers wake, see closed and return ERROR_QUE_INVALID_HANDLE; their own references
  // keep the object alive until then.
  queue->arrived.notify_all();
  ReleaseQueueName(queue->nameFd);
  queue->nameFd = -1;
  return NO_ERROR;
}
