// The window manager's interface for the rest of the platform (GPI, help,
// direct manipulation, the file dialog, the test harness). Not for programs:
// they use os2win.h. Stable: add to it, do not change what is here.
//
// Threads. Every window belongs to the thread that created it. The GUI
// thread is the first thread that creates a message queue (or the thread of
// an existing QApplication); only its windows have Qt widgets. Windows of
// other threads are object windows (HWND_OBJECT and its descendants).
// A widget is only ever touched on the GUI thread: calls that change a
// window from another thread run on its owner thread as a sent message.
//
// The GUI thread's WinGetMsg runs Qt's event processing until the queue has
// a message; Qt input on a window's widget becomes a PM message sent through
// the window's current procedure (see platform/qt/qtwin.h for painting).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "os2win.h"

namespace os2p::win {

// A snapshot of one window's record, taken under the window manager's lock.
struct WindowInfo {
  HWND hwnd = 0;
  std::string className;  // registered name, or "#n" for a predefined class
  ULONG classStyle = 0;   // CS_*
  PFNWP proc = nullptr;   // the current procedure (after subclassing)
  ULONG style = 0;        // WS_* and class-specific bits
  USHORT id = 0;
  HWND parent = 0;
  HWND owner = 0;
  LONG x = 0, y = 0;      // PM coordinates in the parent: lower left corner
  LONG cx = 0, cy = 0;
  std::string text;       // window text as last set through the window manager
  bool isFrame = false;   // WC_FRAME, which includes dialogs
  bool isDialog = false;  // made by WinLoadDlg / WinDlgBox
  bool visible = false;   // WS_VISIBLE of the window and all its ancestors
  bool enabled = true;
  void* native = nullptr; // what the back end shows it with (a QWidget* on Qt), or null
};

// FALSE when hwnd is not a window.
bool QueryWindowInfo(HWND hwnd, WindowInfo* info);
// Children of parent (HWND_DESKTOP for top-level windows), top of the
// z-order first.
std::vector<HWND> ChildWindows(HWND parent);
// hwnd itself when it is a frame, else its nearest frame ancestor; 0 if none.
HWND FrameOf(HWND hwnd);
// hwnd's top-level ancestor (child of HWND_DESKTOP or HWND_OBJECT), hwnd
// itself for one; 0 if hwnd is not a window.
HWND TopLevelWindowOf(HWND hwnd);
// The frame of hwnd's top-level ancestor (child of HWND_DESKTOP); 0 if none.
HWND TopLevelFrameOf(HWND hwnd);
// A window of the host's own that ran over owner (a message box, the file
// dialog) has gone: owner's top-level frame, if shown, is active again, as
// after a dialog (without a window manager nobody else gives it the keys).
void ReactivateAfterModal(HWND owner);
// Dialogs now running in a modal loop on the GUI thread, innermost last.
std::vector<HWND> RunningDialogs();

// --- threads ---------------------------------------------------------------
bool IsGuiThread();
// Runs fn on the GUI thread the next time it pumps messages (WinGetMsg,
// WinPeekMsg, any modal loop). Safe from any thread, also before the GUI
// thread exists (fn then waits for it).
void PostToGuiThread(std::function<void()> fn);
// Runs fn on the thread that owns hwnd and waits until it has run; runs it
// directly when the caller is that thread. While waiting, the caller still
// handles messages sent to its own windows. FALSE if hwnd is not a window
// or its thread has no queue any more.
bool CallOnWindowThread(HWND hwnd, const std::function<void()>& fn);

// --- modal loops -----------------------------------------------------------
// The message loop of a modal window (dialogs, message boxes, the file
// dialog): it runs the calling thread's WinGetMsg/WinDispatchMsg, so posted
// messages to every window are still handled, until End() is called. The
// top-level frame of the owner is disabled while it runs and enabled again
// (if it was enabled before) when it ends. A WM_QUIT ends the loop and is
// put back in the queue for the outer loop; Run() then returns quitResult.
class ModalLoop {
 public:
  explicit ModalLoop(HWND hwndOwner);
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  ULONG Run(ULONG quitResult = 0);
  // From the loop's own thread (a handler inside it) or any other thread.
  void End(ULONG result);
  bool Ended() const;
  bool EndedByQuit() const;

 private:
  struct State;
  State* state_;
};

// --- hooks -----------------------------------------------------------------
// WinDefWindowProc and WinDefDlgProc hand a WM_HELP they receive to this
// handler (the help manager). Returns TRUE when it showed help.
using DefaultHelpHandler = std::function<bool(HWND hwnd, MPARAM mp1, MPARAM mp2)>;
void SetDefaultHelpHandler(DefaultHelpHandler handler);

// Called on the GUI thread after a dialog's WM_INITDLG, before its loop
// runs, and when it is dismissed (dismissed = true). For harnesses.
using DialogObserver = std::function<void(HWND hwndDlg, ULONG idDlg, bool dismissed)>;
void SetDialogObserver(DialogObserver observer);

// Posts WM_QUIT to every queue that did not call WinCancelShutdown(hmq,
// TRUE), which also ends the modal loops of those queues: what a system
// shutdown does.
void PostSystemShutdown();
// Makes SIGTERM, SIGINT and SIGHUP a system shutdown (done once, when the
// GUI thread's queue is made).
void InstallShutdownSignals();

// Sets the calling thread's last error (as WinGetLastError reports it).
void SetLastError(ULONG pmerr);

}  // namespace os2p::win
