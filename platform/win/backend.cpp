// The registered back end, and the one that stands in while there is none.
#include <atomic>

#include "backend.h"

namespace os2p::win {
namespace {

// A process with no host windowing linked: no window can be shown, so the
// GUI thread's queue is refused with the reason, as it is without a display.
class NoBackend : public Backend {
 public:
  bool InitGuiThread(std::string* error) override {
    if (error) *error = "no windowing back end is linked into this program";
    return false;
  }
  void WaitForEvents() override {}
  void ProcessPendingEvents() override {}
  void Wake() override {}
  void* CreateNative(HWND) override { return nullptr; }
  void DestroyNative(HWND) override {}
  void GeometryChanged(HWND) override {}
  void VisibilityChanged(HWND) override {}
  void EnabledChanged(HWND) override {}
  void ZOrderChanged(HWND) override {}
  void TextChanged(HWND) override {}
  void PresParamChanged(HWND, ULONG) override {}
  void SetFocus(HWND) override {}
  void Activate(HWND) override {}
  void Invalidate(HWND, const RECTL*) override {}
  void Update(HWND) override {}
  void SetCapture(HWND) override {}
  void SetPointer(HPOINTER) override {}
  bool PointerPos(POINTL*) override { return false; }
  void ScreenSize(LONG*, LONG*) override {}
  void FontMetrics(const std::string&, double*, double*) override {}
  void Beep() override {}
};

// Constant-initialised, so a back end may register from any static
// initialiser, whichever runs first.
std::atomic<Backend*> g_backend{nullptr};

}  // namespace

void RegisterBackend(Backend* backend) { g_backend.store(backend, std::memory_order_release); }

Backend& TheBackend() {
  if (Backend* b = g_backend.load(std::memory_order_acquire)) return *b;
  static NoBackend none;
  return none;
}

}  // namespace os2p::win
