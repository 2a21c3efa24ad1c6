// The window tree, classes and message queues: private to os2_win (a back
// end sees them only through backend.h). The PM geometry in a Window is the
// truth; a widget only shows it.
#pragma once

#ifndef OS2_WIN_CORE
#error "wintree.h is private to the window core: a back end uses backend.h"
#endif

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os2win.h"
#include "backend.h"

namespace os2p::win {

struct Queue;
struct DialogState;

struct WindowClass {
  std::string name;  // "#n" for predefined classes
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbWindowData = 0;
};

struct Window {
  HWND hwnd = 0;
  HWND parent = 0;
  HWND owner = 0;
  std::vector<HWND> children;  // top of the z-order first
  std::shared_ptr<WindowClass> cls;
  PFNWP proc = nullptr;
  ULONG style = 0;
  USHORT id = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  std::string text;
  std::vector<uintptr_t> words;  // one pointer-wide slot per 4 bytes
  std::shared_ptr<Queue> queue;
  std::thread::id thread;
  void* native = nullptr;  // the back end's widget
  std::map<ULONG, std::vector<BYTE>> presParams;
  bool destroying = false;
  bool everShown = false;
  // Frames
  bool isFrame = false;
  ULONG frameFlags = 0;
  HACCEL accel = 0;
  HPOINTER icon = 0;
  // Dialogs
  std::shared_ptr<DialogState> dialog;
  // The back end's state of a standard control.
  std::shared_ptr<void> control;
  // Text kept by the control itself (the MLE); read on the owner thread.
  std::function<std::string()> textProvider;
};

using WindowPtr = std::shared_ptr<Window>;

// The one lock of the tree: held only while reading or changing records,
// never while a window procedure runs.
std::recursive_mutex& TreeLock();
WindowPtr Lookup(HWND hwnd);  // null if not a window (takes the lock)
std::shared_ptr<WindowClass> FindClass(const std::string& name);
// "#n" for a class atom, the text otherwise; empty for null.
std::string ClassNameFromParam(PCSZ pszClass);

// The geometry of a window in desktop coordinates (lower left corner).
POINTL DesktopOrigin(HWND hwnd);
bool EffectivelyVisible(HWND hwnd);

// --- queues ------------------------------------------------------------------
struct Call {
  std::function<void()> fn;
  std::atomic<bool> done{false};
  std::shared_ptr<Queue> waiter;  // woken when done; null for fire-and-forget
};

struct Queue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<QMSG> posted;
  std::deque<std::shared_ptr<Call>> incoming;
  std::thread::id thread;
  HMQ hmq = 0;
  HAB hab = 0;
  bool isGui = false;
  bool cancelShutdown = false;
  bool destroyed = false;
  int sendDepth = 0;
  HACCEL accel = 0;
  // The GUI thread's host wake-up event is posted and not yet delivered
  // (guarded by mutex).
  bool hostWakePending = false;

  void Wake();
};

std::shared_ptr<Queue> CurrentQueue();
std::shared_ptr<Queue> GuiQueue();
// Runs the calls other threads queued for this thread.
void RunIncoming(const std::shared_ptr<Queue>& q);
// Queues fn for hwnd's thread; false when that thread has no queue.
bool PostCall(const std::shared_ptr<Queue>& q, std::shared_ptr<Call> call);

void SetError(ULONG pmerr);
// Runs fn on the GUI thread (directly when called there) and waits: every
// call into the back end goes through here, so no widget is touched from
// another thread.
void OnGui(const std::function<void()>& fn);

// --- dialogs -----------------------------------------------------------------
struct DialogState {
  ULONG idDlg = 0;
  bool dismissed = false;
  ULONG result = 0;
  class ModalLoop* loop = nullptr;
  HWND hwndDefault = 0;
};

// --- frames, menus, accelerators (frame.cpp) -----------------------------------
MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Places the frame's controls and client after the frame's size changed.
void FormatFrame(HWND hwndFrame);
const std::vector<ACCEL>* AccelTableEntries(HACCEL haccel);

// The pixels of a dialog unit for a dialog's font (x: 1/4 character
// width, y: 1/8 character height).
void DialogUnits(HWND hwndDlg, double* px, double* py);

}  // namespace os2p::win
