/*
 * Plays a toolkit's event loop and widgets for the window core. Events queued from other threads
 * run on the GUI thread in RunEvents, while the core's change notifications make Mirror copy the
 * window's current state into its widget. One mutex guards the queue, widgets and counters; it is
 * released before events run or the window manager is queried. InitGuiThread has to come first,
 * since Touch counts calls from threads other than the one it noted.
 */
#include "headless.h"

#include <chrono>
#include <vector>

#include "wininternal.h"

namespace headless {

Host& TheHost() {
  static Host host;
  return host;
}

void Host::PostHostEvent(std::function<void()> event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Both the GUI thread and WaitForBlockAfter wait on cv_, so waking just one could wake the wrong
  // one.
  cv_.notify_all();
}

int Host::Blocks() {
  std::lock_guard lock(mutex_);
  return blocks_;
}

bool Host::WaitForBlockAfter(int than, int ms) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return blocks_ > than; });
}

int Host::CallsOffGuiThread() {
  std::lock_guard lock(mutex_);
  return offGui_;
}

bool Host::HasWidget(HWND hwnd) {
  std::lock_guard lock(mutex_);
  return widgets_.count(hwnd) != 0;
}

Widget Host::WidgetOf(HWND hwnd) {
  std::lock_guard lock(mutex_);
  auto it = widgets_.find(hwnd);
  return it == widgets_.end() ? Widget{} : it->second;
}

int Host::Beeps() {
  std::lock_guard lock(mutex_);
  return beeps_;
}

void Host::Touch() {
  std::lock_guard lock(mutex_);
  if (std::this_thread::get_id() != gui_) ++offGui_;
}

bool Host::InitGuiThread(std::string*) {
  std::lock_guard lock(mutex_);
  gui_ = std::this_thread::get_id();
  return true;
}

// Delivers the events there now, as one pass of a toolkit's loop does;
// with wait, blocks first until there is one.
void Host::RunEvents(bool wait) {
  Touch();
  std::deque<std::function<void()>> batch;
  {
    std::unique_lock lock(mutex_);
    // The block is counted under the lock that the wait then releases, so an event posted by a
    // test that saw the new count cannot be missed.
    if (wait && events_.empty()) {
      ++blocks_;
      cv_.notify_all();
      cv_.wait(lock, [&] { return !events_.empty(); });
    }
    // Taking the whole queue lets events post or spin a nested loop without deadlock. With A and B
    // in the batch, a loop nested in A does not deliver B; B runs after A returns.
    batch.swap(events_);
  }
  for (auto& event : batch) event();
}

void Host::WaitForEvents() { RunEvents(true); }
void Host::ProcessPendingEvents() { RunEvents(false); }

void Host::Wake() { PostHostEvent([] { os2p::win::HostWakeDelivered(); }); }

void* Host::CreateNative(HWND hwnd) {
  Touch();
  std::lock_guard lock(mutex_);
  Widget& w = widgets_[hwnd];
  w.hwnd = hwnd;
  // Map nodes do not move, so the pointer stays valid until DestroyNative erases the entry.
  return &w;
}

void Host::DestroyNative(HWND hwnd) {
  Touch();
  std::vector<HWND> all{hwnd};
  // Indexed because the vector grows during the walk, which reaches descendants at every depth.
  for (size_t i = 0; i < all.size(); ++i)
    for (HWND child : os2p::win::ChildWindows(all[i])) all.push_back(child);
  std::lock_guard lock(mutex_);
  for (HWND h : all) widgets_.erase(h);
}

// Copies what the window manager now holds for hwnd into its widget.
void Host::Mirror(HWND hwnd, const std::function<void(Widget&, const os2p::win::WindowInfo&)>& copy) {
  os2p::win::WindowInfo info;
  if (!os2p::win::QueryWindowInfo(hwnd, &info)) return;
  std::lock_guard lock(mutex_);
  auto it = widgets_.find(hwnd);
  if (it != widgets_.end()) copy(it->second, info);
}

void Host::Place(HWND hwnd) {
  Mirror(hwnd, [](Widget& w, const os2p::win::WindowInfo& info) {
    w.x = info.x;
    w.y = info.y;
    w.cx = info.cx;
    w.cy = info.cy;
    ++w.placements;
  });
}

void Host::GeometryChanged(HWND hwnd) {
  Touch();
  Place(hwnd);
  for (HWND child : os2p::win::ChildWindows(hwnd)) Place(child);
}

void Host::VisibilityChanged(HWND hwnd) {
  Touch();
  Mirror(hwnd, [](Widget& w, const os2p::win::WindowInfo& info) { w.visible = (info.style & WS_VISIBLE) != 0; });
}

void Host::EnabledChanged(HWND hwnd) {
  Touch();
  Mirror(hwnd, [](Widget& w, const os2p::win::WindowInfo& info) { w.enabled = info.enabled; });
}

void Host::TextChanged(HWND hwnd) {
  Touch();
  Mirror(hwnd, [](Widget& w, const os2p::win::WindowInfo& info) { w.text = info.text; });
}

bool Host::PointerPos(POINTL* ptl) {
  Touch();
  *ptl = POINTL{0, 0};
  return true;
}

void Host::ScreenSize(LONG* cx, LONG* cy) {
  Touch();
  *cx = kScreenCx;
  *cy = kScreenCy;
}

void Host::FontMetrics(const std::string&, double* cxChar, double* cyChar) {
  Touch();
  *cxChar = kCharWidth;
  *cyChar = kCharHeight;
}

void Host::Beep() {
  Touch();
  std::lock_guard lock(mutex_);
  ++beeps_;
}

}  // namespace headless
