// What the window manager needs from the host's windowing. The core knows
// no back end of its own: one registers itself (the Qt back end, os2_qt,
// does when it is linked; the core's tests register a headless one), so the
// core builds and runs without any host windowing and depends on none.
// Every call but Wake() is made on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "os2win.h"

namespace os2p::win {

class Backend {
 public:
  virtual ~Backend() = default;

  // Sets up the host's windowing on the calling thread, which becomes the
  // GUI thread, and registers the predefined window classes.
  virtual bool InitGuiThread(std::string* error) = 0;
  // Processes the host's events, waiting for at least one (a Wake() is one).
  virtual void WaitForEvents() = 0;
  // Processes the events already there without waiting.
  virtual void ProcessPendingEvents() = 0;
  // From any thread: posts one host event that makes the GUI thread's
  // WaitForEvents() return; its delivery, in whichever loop, must call
  // HostWakeDelivered().
  virtual void Wake() = 0;

  // The widget of a new window, made after its record exists and before
  // WM_CREATE; windows under HWND_OBJECT get none. Returns the host's object
  // that shows it (opaque to the core, which only notes that there is one),
  // or null.
  virtual void* CreateNative(HWND hwnd) = 0;
  // The window and its descendants go; the core forgets their widgets.
  virtual void DestroyNative(HWND hwnd) = 0;
  virtual void GeometryChanged(HWND hwnd) = 0;  // also re-places its children
  virtual void VisibilityChanged(HWND hwnd) = 0;
  virtual void EnabledChanged(HWND hwnd) = 0;
  virtual void ZOrderChanged(HWND hwnd) = 0;
  virtual void TextChanged(HWND hwnd) = 0;
  virtual void PresParamChanged(HWND hwnd, ULONG id) = 0;
  virtual void SetFocus(HWND hwnd) = 0;
  virtual void Activate(HWND hwnd) = 0;
  virtual void Invalidate(HWND hwnd, const RECTL* rcl) = 0;
  virtual void Update(HWND hwnd) = 0;
  virtual void SetCapture(HWND hwnd) = 0;  // 0 releases
  virtual void SetPointer(HPOINTER hptr) = 0;
  virtual bool PointerPos(POINTL* ptl) = 0;
  virtual void ScreenSize(LONG* cx, LONG* cy) = 0;
  // Average character width and character height, in pixels, of a PM font.
  virtual void FontMetrics(const std::string& fontNameSize, double* cxChar, double* cyChar) = 0;
  virtual void Beep() = 0;
};

// Installs the back end the window manager calls from now on. Made before
// the GUI thread's queue is (at start-up: a static initialiser of the back
// end, or a test's main); the back end lives as long as the process.
void RegisterBackend(Backend* backend);
// The registered back end. Without one, a back end that shows nothing and
// refuses to start a GUI thread, saying why.
Backend& TheBackend();

// --- what a back end asks of the core -------------------------------------------
// Besides the platform's interface (wininternal.h: window snapshots,
// children, threads, modal loops), these are all a back end uses: it never
// sees the window tree's records.

// Called by the back end on the GUI thread when the event posted by Wake()
// has been delivered, so that the next piece of work posts a new one.
void HostWakeDelivered();

// The class of a standard control, by atom number ("#n").
void RegisterPredefinedClass(ULONG atom, PFNWP proc, ULONG style, ULONG cbWindowData);
// A control's own state, kept with its window and gone with it; null for a
// window that is not one or has none.
std::shared_ptr<void> ControlData(HWND hwnd);
void SetControlData(HWND hwnd, std::shared_ptr<void> data);
// Text a control keeps itself (the multi-line entry field): the window's
// text is then asked of it, on the window's own thread.
void SetTextProvider(HWND hwnd, std::function<std::string()> provider);
// The text in the window's record, never asking a provider.
std::string RecordText(HWND hwnd);
void SetRecordText(HWND hwnd, const std::string& text);

// Calls the window's current procedure on this thread (no thread check).
MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Sends msg to hwnd's procedure on its owner thread and waits for the result.
MRESULT SendToWindow(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A key press on hwnd: TRUE when an accelerator of hwnd's frames or of its
// queue took it (the command is then posted).
bool TranslateAccelKey(HWND hwnd, USHORT fs, USHORT ch, USHORT vk);
// The host moved the input focus to hwnd by itself (a click on a control):
// the window manager's focus follows, with its WM_SETFOCUS messages.
void NoteFocus(HWND hwnd);

bool IsDesktopOrObject(HWND hwnd);
// Whether the GUI thread has its queue now (it may end it and make another).
bool GuiQueueExists();
// Waits until ready() holds, running the calls other threads send to this
// one meanwhile (and, with pumpHost on the GUI thread, the host's events).
void WaitHandlingSends(const std::function<bool()>& ready, bool pumpHost = false);
// What wakes the calling thread's wait from another thread, so that it
// looks at ready() again at once; does nothing for a thread without a queue.
std::function<void()> WakerOfThisThread();

}  // namespace os2p::win
