// The host windowing of the window core's tests: no screen and no toolkit,
// only what a back end is told. It stands in for the host because these
// tests must control it: they post host events, spin the host's loop from
// inside a call (as a toolkit's nested loop does), see how often the GUI
// thread blocked, and read what each window's widget was last told.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "backend.h"

namespace os2p::win {
struct WindowInfo;
}

namespace headless {

// What the host shows of one window, as the core last told it.
struct Widget {
  HWND hwnd = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // PM coordinates in the parent
  bool visible = false;
  bool enabled = true;
  std::string text;
  int placements = 0;  // GeometryChanged for it or for its parent
};

class Host : public os2p::win::Backend {
 public:
  // Character cell of every font: a dialog unit is 2 x 2 pixels.
  static constexpr double kCharWidth = 8, kCharHeight = 16;
  static constexpr LONG kScreenCx = 1024, kScreenCy = 768;

  // --- the host's side, for tests ---------------------------------------------
  // From any thread: an event the host delivers on the GUI thread the next
  // time its loop runs (user input, a timer).
  void PostHostEvent(std::function<void()> event);
  // On the GUI thread, inside a call: runs the host's loop once more, as a
  // toolkit's nested loop does; it delivers whatever host events are there.
  void SpinNestedLoop() { ProcessPendingEvents(); }
  // Times the GUI thread found no host event and blocked.
  int Blocks();
  // Waits (on another thread) until the GUI thread has blocked more than
  // `than` times; false at the deadline.
  bool WaitForBlockAfter(int than, int ms = 2000);
  // Calls of the back end made on a thread other than the GUI thread.
  int CallsOffGuiThread();
  bool HasWidget(HWND hwnd);
  Widget WidgetOf(HWND hwnd);
  int Beeps();

  // --- the back end ---------------------------------------------------------------
  bool InitGuiThread(std::string* error) override;
  void WaitForEvents() override;
  void ProcessPendingEvents() override;
  void Wake() override;
  void* CreateNative(HWND hwnd) override;
  void DestroyNative(HWND hwnd) override;
  void GeometryChanged(HWND hwnd) override;
  void VisibilityChanged(HWND hwnd) override;
  void EnabledChanged(HWND hwnd) override;
  void ZOrderChanged(HWND hwnd) override { Touch(); }
  void TextChanged(HWND hwnd) override;
  void PresParamChanged(HWND hwnd, ULONG id) override { Touch(); }
  void SetFocus(HWND hwnd) override { Touch(); }
  void Activate(HWND hwnd) override { Touch(); }
  void Invalidate(HWND hwnd, const RECTL* rcl) override { Touch(); }
  void Update(HWND hwnd) override { Touch(); }
  void SetCapture(HWND hwnd) override { Touch(); }
  void SetPointer(HPOINTER hptr) override { Touch(); }
  bool PointerPos(POINTL* ptl) override;
  void ScreenSize(LONG* cx, LONG* cy) override;
  void FontMetrics(const std::string& font, double* cxChar, double* cyChar) override;
  void Beep() override;

 private:
  void Touch();  // notes a call made off the GUI thread
  void Mirror(HWND hwnd, const std::function<void(Widget&, const os2p::win::WindowInfo&)>& copy);
  void Place(HWND hwnd);
  void RunEvents(bool wait);

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> events_;
  int blocks_ = 0;
  int offGui_ = 0;
  int beeps_ = 0;
  std::thread::id gui_;
  std::map<HWND, Widget> widgets_;
};

// The one host of the test program (coretest.h registers it).
Host& TheHost();

}  // namespace headless
