// Anchor blocks, message queues, posting and sending, and modal loops.
//
// Posted messages wait in the receiver's queue. A message sent to a window
// of another thread becomes a call in that thread's incoming list, which it
// runs whenever it looks at its queue; the sender waits meanwhile, still
// running the calls queued for itself, so two threads sending to each other
// never deadlock. The GUI thread waits inside the host's event processing
// and is woken by one host event at a time. Whoever spins the host's loop
// may deliver that event (a nested event loop inside a call does), so its
// flag says exactly whether one is still undelivered: set when it is posted
// and cleared when it is delivered, both under the queue's lock, and work
// pushed after a delivery always posts a new one.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "wininternal.h"
#include "wintree.h"

namespace os2p::win {
void InitCoreClasses();
namespace {

// Process-wide queue bookkeeping, guarded by its mutex. Both maps hold the same queues, so they
// have to be changed together. WinPostQueueMsg and CurrentQueue take this mutex too and must not
// be called while it is held.
struct Registry {
  std::mutex mutex;
  std::map<std::thread::id, std::shared_ptr<Queue>> byThread;
  std::map<HMQ, std::shared_ptr<Queue>> byHandle;
  std::shared_ptr<Queue> gui;
  // The GUI thread stays the GUI thread when its queue goes and comes back
  // (a program run twice in one process); no other thread takes its place.
  std::thread::id guiThread;
  bool guiChosen = false;
  std::vector<std::shared_ptr<Call>> earlyGuiCalls;  // posted before the GUI thread exists
  HMQ nextHmq = 0x100;
  HAB nextHab = 0x10;
  std::vector<DialogState*> running;
};

// Allocated once and not deleted, so threads still running while the process exits do not meet a
// destroyed registry.
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

thread_local ULONG t_lastError = 0;
thread_local HAB t_hab = 0;
// A count instead of a flag, because sends nest: the return of an inner one must not end the outer
// one.
thread_local int t_sendDepth = 0;

DefaultHelpHandler& HelpHandler() {
  static DefaultHelpHandler h;
  return h;
}
std::mutex g_hookMutex;

// Tests one message against the window and number filters. The window test comes first and applies
// to WM_QUIT as well; a number range on its own cannot hide WM_QUIT. Filters 0 and 0 mean no
// range.
bool MatchesFilter(const QMSG& m, HWND hwndFilter, ULONG first, ULONG last) {
  if (hwndFilter && m.hwnd != hwndFilter && !WinIsChild(m.hwnd, hwndFilter)) return false;
  if (first == 0 && last == 0) return true;
  if (m.msg == WM_QUIT) return true;
  if (first <= last) return m.msg >= first && m.msg <= last;
  // A reversed range selects what lies outside it: with first 20 and last 10, messages 5 and 25
  // pass and 15 does not.
  return m.msg >= first || m.msg <= last;
}

// Takes the oldest message that passes the filter, leaving the ones it skips in their order.
// Without remove the message stays and will be found again.
bool TakePosted(Queue& q, PQMSG out, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
  std::lock_guard lock(q.mutex);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!MatchesFilter(*it, hwndFilter, first, last)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  return false;
}

ULONG Now() {
  using namespace std::chrono;
  return ULONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The flag is set before the wake-up so that the woken sender sees it. A sender without a queue
// has no waiter and finds the flag by polling.
void Finish(Call& call) {
  call.done = true;
  if (call.waiter) call.waiter->Wake();
}

}  // namespace

// Taking the lock matters for other threads too: a waiter is then either still short of testing
// its condition or already waiting, and cannot miss the notification in between. The host is
// called after the lock is released.
void Queue::Wake() {
  bool postHostWake = false;
  {
    std::lock_guard lock(mutex);
    if (isGui && !hostWakePending) {
      hostWakePending = true;
      postHostWake = true;
    }
  }
  cv.notify_all();
  if (postHostWake) TheBackend().Wake();
}

// Once the flag is cleared, the next Wake posts a fresh host event.
void HostWakeDelivered() {
  std::shared_ptr<Queue> gui = GuiQueue();
  if (!gui) return;
  std::lock_guard lock(gui->mutex);
  gui->hostWakePending = false;
}

void SetError(ULONG pmerr) { t_lastError = MAKEERRORID(SEVERITY_ERROR, pmerr); }
void SetLastError(ULONG pmerr) { SetError(pmerr); }

std::shared_ptr<Queue> CurrentQueue() {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  auto it = r.byThread.find(std::this_thread::get_id());
  return it == r.byThread.end() ? nullptr : it->second;
}

std::shared_ptr<Queue> GuiQueue() {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  return r.gui;
}

bool GuiQueueExists() { return GuiQueue() != nullptr; }

// The returned function shares ownership of the queue, so it can be called after the queue has
// left the registry. A thread without a queue gets one that does nothing, which saves callers a
// test.
std::function<void()> WakerOfThisThread() {
  std::shared_ptr<Queue> q = CurrentQueue();
  if (!q) return [] {};
  return [q] { q->Wake(); };
}

bool IsGuiThread() {
  auto gui = GuiQueue();
  return gui && gui->thread == std::this_thread::get_id();
}

// On false the call was not queued and its done flag will never be set, so the caller must not
// wait for it.
bool PostCall(const std::shared_ptr<Queue>& q, std::shared_ptr<Call> call) {
  {
    std::lock_guard lock(q->mutex);
    if (q->destroyed) return false;
    q->incoming.push_back(std::move(call));
  }
  q->Wake();
  return true;
}

// Runs queued calls until none are left, oldest first. Each is removed and the lock released
// before it runs, since it may queue more work or enter this function again through a nested send.
void RunIncoming(const std::shared_ptr<Queue>& q) {
  for (;;) {
    std::shared_ptr<Call> call;
    {
      std::lock_guard lock(q->mutex);
      if (q->incoming.empty()) return;
      call = q->incoming.front();
      q->incoming.pop_front();
    }
    ++t_sendDepth;
    call->fn();
    --t_sendDepth;
    Finish(*call);
  }
}

// Waits for a condition while still serving calls from other threads. Calls are run before the
// condition is tested, so those already queued are handled even if it holds at once. The GUI
// thread waits in the host's event processing unless pumpHost is false.
void WaitHandlingSends(const std::function<bool()>& ready, bool pumpHost) {
  std::shared_ptr<Queue> q = CurrentQueue();
  if (!q) {
    // A thread without a queue can only wait.
    while (!ready()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    return;
  }
  for (;;) {
    RunIncoming(q);
    if (ready()) return;
    if (q->isGui && pumpHost) {
      TheBackend().WaitForEvents();
      continue;
    }
    std::unique_lock lock(q->mutex);
    // The 50 ms limit makes the loop test again even for a condition whose change wakes nobody.
    q->cv.wait_for(lock, std::chrono::milliseconds(50),
                   [&] { return !q->incoming.empty() || ready(); });
  }
}

// Calls the window procedure directly when the window is the current thread's or has no queue;
// otherwise queues a call for the owning thread and waits. The result is 0 if that thread's queue
// goes away first.
MRESULT SendToWindow(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WindowPtr w = Lookup(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  if (!w->queue || w->thread == std::this_thread::get_id()) {
    ++t_sendDepth;
    MRESULT r = CallWindowProc(hwnd, msg, mp1, mp2);
    --t_sendDepth;
    return r;
  }
  MRESULT result = 0;
  auto call = std::make_shared<Call>();
  // The closure refers to this function's locals, so the function may not return after queueing it
  // until done is set.
  call->fn = [&] { result = CallWindowProc(hwnd, msg, mp1, mp2); };
  call->waiter = CurrentQueue();
  if (!PostCall(w->queue, call)) return 0;
  WaitHandlingSends([&] { return call->done.load(); });
  return result;
}

bool CallOnWindowThread(HWND hwnd, const std::function<void()>& fn) {
  WindowPtr w = Lookup(hwnd);
  if (!w) return false;
  if (!w->queue || w->thread == std::this_thread::get_id()) {
    fn();
    return true;
  }
  auto call = std::make_shared<Call>();
  call->fn = fn;
  call->waiter = CurrentQueue();
  if (!PostCall(w->queue, call)) return false;
  WaitHandlingSends([&] { return call->done.load(); });
  return true;
}

// Runs fn on the GUI thread and waits for it, or at once if this is that thread or there is no GUI
// queue. A queue being destroyed leaves fn unrun without notice, so callers set their fallback
// values beforehand.
void OnGui(const std::function<void()>& fn) {
  std::shared_ptr<Queue> gui = GuiQueue();
  if (!gui || gui->thread == std::this_thread::get_id()) {
    fn();
    return;
  }
  auto call = std::make_shared<Call>();
  call->fn = fn;
  call->waiter = CurrentQueue();
  if (!PostCall(gui, call)) return;
  WaitHandlingSends([&] { return call->done.load(); });
}

// Queues fn without waiting. The test for a GUI queue and the push to the early list share one
// lock with WinCreateMsgQueue's swap, so a call cannot slip in between and be left behind.
void PostToGuiThread(std::function<void()> fn) {
  auto call = std::make_shared<Call>();
  call->fn = std::move(fn);
  std::shared_ptr<Queue> gui;
  {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    gui = r.gui;
    if (!gui) {
      r.earlyGuiCalls.push_back(call);
      return;
    }
  }
  PostCall(gui, call);
}

std::vector<HWND> RunningDialogs() {
  std::vector<HWND> out;
  for (HWND top : ChildWindows(HWND_DESKTOP)) {
    WindowPtr w = Lookup(top);
    if (w && w->dialog && w->dialog->loop && !w->dialog->dismissed) out.push_back(top);
  }
  return out;
}

void SetDefaultHelpHandler(DefaultHelpHandler handler) {
  std::lock_guard lock(g_hookMutex);
  HelpHandler() = std::move(handler);
}

// The handler is copied and then run without the lock, so it may itself install another handler.
// False means none is installed or it declined.
bool CallDefaultHelpHandler(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  DefaultHelpHandler h;
  {
    std::lock_guard lock(g_hookMutex);
    h = HelpHandler();
  }
  return h && h(hwnd, mp1, mp2);
}

// The queues are collected first because WinPostQueueMsg takes the registry's mutex, which would
// deadlock if it were still held here.
void PostSystemShutdown() {
  std::vector<std::shared_ptr<Queue>> queues;
  {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    for (auto& [h, q] : r.byHandle) queues.push_back(q);
  }
  for (auto& q : queues) {
    if (q->cancelShutdown) continue;
    WinPostQueueMsg(q->hmq, WM_QUIT, 0, 0);
  }
}

// --- modal loops ---------------------------------------------------------------
struct ModalLoop::State {
  HWND owner = 0;
  HWND disabledFrame = 0;
  std::atomic<bool> ended{false};
  bool byQuit = false;
  ULONG result = 0;
  std::shared_ptr<Queue> queue;
};

// Remembers the queue of the thread that creates it, so Run belongs on that same thread; End posts
// to this queue.
ModalLoop::ModalLoop(HWND hwndOwner) : state_(new State) {
  state_->owner = hwndOwner;
  state_->queue = CurrentQueue();
}

ModalLoop::~ModalLoop() { delete state_; }

// Disables the owner's top-level window and dispatches messages until End is called or WM_QUIT
// arrives. Returns End's result, or quitResult on WM_QUIT or when the thread has no queue.
ULONG ModalLoop::Run(ULONG quitResult) {
  State& s = *state_;
  if (!s.queue) return quitResult;
  HWND frame = s.owner && !IsDesktopOrObject(s.owner) ? TopLevelFrameOf(s.owner) : 0;
  if (!frame && s.owner && !IsDesktopOrObject(s.owner)) {
    // An owner that is not in a frame: disable its top-level ancestor.
    HWND h = s.owner;
    for (HWND p = WinQueryWindow(h, QW_PARENT); p && !IsDesktopOrObject(p);
         p = WinQueryWindow(p, QW_PARENT))
      h = p;
    frame = h;
  }
  // Only a frame that was enabled is disabled and remembered. A nested loop with the same owner
  // thus leaves it disabled for the outer loop to restore.
  if (frame && WinIsWindowEnabled(frame)) {
    WinEnableWindow(frame, FALSE);
    s.disabledFrame = frame;
  }
  HAB hab = s.queue->hab;
  QMSG qmsg;
  while (!s.ended) {
    if (!WinGetMsg(hab, &qmsg, 0, 0, 0)) {
      // Leave WM_QUIT for the loop that owns the program's end.
      WinPostQueueMsg(s.queue->hmq, WM_QUIT, qmsg.mp1, qmsg.mp2);
      // If End came first, its result stands and the loop does not count as ended by WM_QUIT.
      if (!s.ended) {
        s.byQuit = true;
        s.result = quitResult;
        s.ended = true;
      }
      break;
    }
    WinDispatchMsg(hab, &qmsg);
  }
  // The owner may have been destroyed while the loop ran.
  if (s.disabledFrame && WinIsWindow(0, s.disabledFrame)) WinEnableWindow(s.disabledFrame, TRUE);
  s.disabledFrame = 0;
  return s.result;
}

// Only the first call counts; later ones leave the result alone. The result is stored before the
// flag that lets Run return it.
void ModalLoop::End(ULONG result) {
  State& s = *state_;
  if (s.ended) return;
  s.result = result;
  if (s.ended.exchange(true)) return;
  // End() may come from inside the loop's WinGetMsg (a host event handler, a
  // call from another thread): a message makes that WinGetMsg return.
  if (s.queue) WinPostQueueMsg(s.queue->hmq, WM_NULL, 0, 0);
}

bool ModalLoop::Ended() const { return state_->ended; }
bool ModalLoop::EndedByQuit() const { return state_->byQuit; }

}  // namespace os2p::win

using namespace os2p::win;

// Reading the error also clears it, so a second call returns 0 unless something has failed since.
// Each thread has its own.
ERRORID APIENTRY WinGetLastError(HAB hab) {
  ERRORID e = t_lastError;
  t_lastError = 0;
  return e;
}

// A thread that already has an anchor block gets the same one back.
HAB APIENTRY WinInitialize(ULONG flOptions) {
  if (t_hab) return t_hab;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  t_hab = r.nextHab++;
  return t_hab;
}

BOOL APIENTRY WinTerminate(HAB hab) {
  if (!t_hab || hab != t_hab) return FALSE;
  t_hab = 0;
  return TRUE;
}

// Gives the calling thread its queue, at most one at a time. The first thread to do so becomes the
// GUI thread and starts the back end; later threads get plain queues.
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg) {
  if (!hab) hab = WinInitialize(0);
  InitCoreClasses();
  if (CurrentQueue()) {
    SetError(PMERR_MSG_QUEUE_ALREADY_EXISTS);
    return 0;
  }
  auto q = std::make_shared<Queue>();
  q->thread = std::this_thread::get_id();
  q->hab = hab;
  bool becomesGui = false;
  {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    // Once a GUI thread has been chosen, only that thread can take the role again.
    becomesGui = r.guiChosen ? r.guiThread == std::this_thread::get_id() : true;
  }
  if (becomesGui) {
    std::string error;
    // Done before anything is registered, so a failure leaves no half-made queue behind.
    if (!TheBackend().InitGuiThread(&error)) {
      std::fprintf(stderr, "Presentation Manager: %s\n", error.c_str());
      SetError(PMERR_NOT_IN_A_PM_SESSION);
      return 0;
    }
    q->isGui = true;
    InstallShutdownSignals();
  }
  std::vector<std::shared_ptr<Call>> early;
  {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    q->hmq = r.nextHmq++;
    r.byThread[q->thread] = q;
    r.byHandle[q->hmq] = q;
    if (q->isGui) {
      r.gui = q;
      r.guiThread = q->thread;
      r.guiChosen = true;
      early.swap(r.earlyGuiCalls);
    }
  }
  // Queued after the registry's lock is released and in the order they were posted; they run when
  // this thread next looks at its queue.
  for (auto& c : early) PostCall(q, c);
  return q->hmq;
}

// Only the owning thread may destroy its queue. Its windows go first, while the queue still works,
// so their destruction can send and post as usual; then the queue is closed, and last it leaves
// the registry.
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  std::shared_ptr<Queue> q;
  {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.byHandle.find(hmq);
    if (it == r.byHandle.end() || it->second->thread != std::this_thread::get_id()) {
      SetError(PMERR_INVALID_HMQ);
      return FALSE;
    }
    q = it->second;
  }
  // Windows of the thread go with its queue.
  std::vector<HWND> mine;
  for (HWND root : {HWND(HWND_DESKTOP), HWND(HWND_OBJECT)}) {
    for (HWND h : ChildWindows(root)) {
      WindowPtr w = Lookup(h);
      if (w && w->queue == q) mine.push_back(h);
    }
  }
  for (HWND h : mine) WinDestroyWindow(h);
  std::deque<std::shared_ptr<Call>> left;
  {
    std::lock_guard lock(q->mutex);
    // Set under the same lock that empties the lists, so PostCall and PostTo either got in before
    // or are refused.
    q->destroyed = true;
    left.swap(q->incoming);
    q->posted.clear();
  }
  // Senders still waiting get no answer rather than waiting for ever.
  for (auto& c : left) Finish(*c);
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  r.byThread.erase(q->thread);
  r.byHandle.erase(hmq);
  if (r.gui == q) r.gui = nullptr;
  return TRUE;
}

// Marks the queue to be passed over by PostSystemShutdown; passing FALSE makes it receive WM_QUIT
// again.
BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL fCancelAlways) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  auto it = r.byHandle.find(hmq);
  if (it == r.byHandle.end()) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  it->second->cancelShutdown = fCancelAlways != FALSE;
  return TRUE;
}

static BOOL PostTo(const std::shared_ptr<Queue>& q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QMSG m{};
  m.hwnd = hwnd;
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = Now();
  {
    std::lock_guard lock(q->mutex);
    if (q->destroyed) return FALSE;
    q->posted.push_back(m);
  }
  q->Wake();
  return TRUE;
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::shared_ptr<Queue> q;
  // Window 0 addresses the calling thread's own queue. The message then carries no window, and
  // WinDispatchMsg ignores it.
  if (hwnd == 0) {
    q = CurrentQueue();
  } else {
    WindowPtr w = Lookup(hwnd);
    if (!w || IsDesktopOrObject(hwnd)) {
      SetError(PMERR_INVALID_HWND);
      return FALSE;
    }
    q = w->queue;
  }
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  return PostTo(q, hwnd, msg, mp1, mp2);
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::shared_ptr<Queue> q;
  {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.byHandle.find(hmq);
    if (it != r.byHandle.end()) q = it->second;
  }
  if (!q) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  return PostTo(q, 0, msg, mp1, mp2);
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return SendToWindow(hwnd, msg, mp1, mp2);
}

BOOL APIENTRY WinInSendMsg(HAB hab) { return t_sendDepth > 0; }

// Returns FALSE for WM_QUIT, which is what ends a message loop.
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                        ULONG msgFilterLast) {
  std::shared_ptr<Queue> q = CurrentQueue();
  if (!q || !pqmsg) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  for (;;) {
    // Calls sent from other threads run before posted messages are looked at, on each pass.
    RunIncoming(q);
    if (TakePosted(*q, pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, true))
      return pqmsg->msg != WM_QUIT;
    if (q->isGui) {
      TheBackend().WaitForEvents();
    } else {
      std::unique_lock lock(q->mutex);
      q->cv.wait(lock, [&] { return !q->posted.empty() || !q->incoming.empty(); });
    }
  }
}

// Looks without waiting. Unlike WinGetMsg it returns TRUE for WM_QUIT too, so the caller has to
// check for it.
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                         ULONG msgFilterLast, ULONG fl) {
  std::shared_ptr<Queue> q = CurrentQueue();
  if (!q || !pqmsg) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  // Host events are handled first because they may post the very message being looked for.
  if (q->isGui) TheBackend().ProcessPendingEvents();
  RunIncoming(q);
  return TakePosted(*q, pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, fl & PM_REMOVE);
}

MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg) {
  if (!pqmsg || !pqmsg->hwnd) return 0;
  return SendToWindow(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

ULONG APIENTRY WinQueryMsgTime(HAB hab) { return Now(); }

BOOL APIENTRY WinQueryMsgPos(HAB hab, PPOINTL pptl) {
  if (!pptl) return FALSE;
  bool ok = false;
  OnGui([&] { ok = TheBackend().PointerPos(pptl); });
  return ok;
}
