// Position, size, z-order, visibility, enabling, focus, activation and
// capture. Each runs on the window's own thread; the back end follows.
#include <algorithm>
#include <unordered_map>

#include "wininternal.h"
#include "wintree.h"

namespace os2p::win {
namespace {

HWND g_focus = 0;
HWND g_active = 0;
HWND g_capture = 0;
// Guards the focus, active and capture handles and the saved focus map. It is not recursive, so it
// must be released before running a window procedure or calling WinQueryFocus and its like, which
// lock it themselves.
std::mutex g_focusMutex;
// Where the focus was in each top-level window when it was last made
// inactive: it goes back there when the window is active again.
std::unordered_map<HWND, HWND> g_savedFocus;

// An unknown handle gives false. The pointer is read under the tree lock because creation and
// destruction write it under that lock.
bool HasNative(HWND hwnd) {
  WindowPtr w = Lookup(hwnd);
  std::lock_guard lock(TreeLock());
  return w && w->native;
}

// A hidden child is skipped with everything below it: those windows were not showing before, so a
// change further up makes no difference to them. Parents land in the list before their children.
void CollectVisible(HWND hwnd, std::vector<HWND>* out) {
  for (HWND child : ChildWindows(hwnd)) {
    WindowPtr c = Lookup(child);
    if (c && (c->style & WS_VISIBLE)) {
      out->push_back(child);
      CollectVisible(child, out);
    }
  }
}

// WM_SHOW for the window and for every descendant whose visibility changed with it.
void SendShow(HWND hwnd, bool shown) {
  // The window itself is a target without a test, because on hiding its WS_VISIBLE bit is already
  // cleared by now. The list is complete before the first message goes out, so handlers that
  // create or destroy windows cannot disturb the walk.
  std::vector<HWND> targets{hwnd};
  CollectVisible(hwnd, &targets);
  for (HWND h : targets) {
    if (shown) {
      WindowPtr w = Lookup(h);
      if (w) {
        std::lock_guard lock(TreeLock());
        w->everShown = true;
      }
    }
    // A WM_SHOW handler earlier in this loop may have destroyed this one.
    if (WinIsWindow(0, h)) CallWindowProc(h, WM_SHOW, MPFROMSHORT(shown ? TRUE : FALSE), 0);
  }
}

}  // namespace

// Swaps the handle under the lock and sends the messages after releasing it, so a handler may
// query or move the focus. The loser hears first and is told the gainer, then the gainer is told
// the loser. Noting the window that already has the focus sends nothing.
void NoteFocus(HWND hwnd) {
  HWND old;
  {
    std::lock_guard lock(g_focusMutex);
    old = g_focus;
    if (old == hwnd) return;
    g_focus = hwnd;
  }
  if (old && WinIsWindow(0, old)) CallWindowProc(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
  if (hwnd && WinIsWindow(0, hwnd)) CallWindowProc(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
}

void ReactivateAfterModal(HWND owner) {
  if (!owner || IsDesktopOrObject(owner) || !WinIsWindow(0, owner)) return;
  HWND top = TopLevelFrameOf(owner);
  // A frame under HWND_OBJECT gets through TopLevelFrameOf but never counts as visible, so this
  // test also keeps object windows from being activated.
  if (top && WinIsWindowVisible(top)) WinSetActiveWindow(HWND_DESKTOP, top);
}

// Records the handle only. No WM_ACTIVATE goes out and the focus stays put; a later
// WinSetActiveWindow for the same window then sees no change of active window.
void NoteActive(HWND hwnd) {
  std::lock_guard lock(g_focusMutex);
  g_active = hwnd;
}

}  // namespace os2p::win

using namespace os2p::win;

// The flags choose the steps, and arguments without their flag are ignored. The order is fixed:
// size and position, z-order, visibility, then activation, so that one call can show a window and
// activate it once it is visible.
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                              ULONG fl) {
  WindowPtr w = Lookup(hwnd);
  if (!w || IsDesktopOrObject(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // The whole call is repeated on the owner's thread. Capturing by reference works because
  // CallOnWindowThread waits; ok stays FALSE if the call could not be run there.
  if (w->thread != std::this_thread::get_id()) {
    BOOL ok = FALSE;
    CallOnWindowThread(hwnd, [&] { ok = WinSetWindowPos(hwnd, hwndInsertBehind, x, y, cx, cy, fl); });
    return ok;
  }
  LONG oldCx, oldCy, oldX, oldY;
  bool sized = false, moved = false;
  {
    std::lock_guard lock(TreeLock());
    oldCx = w->cx;
    oldCy = w->cy;
    oldX = w->x;
    oldY = w->y;
    if (fl & SWP_SIZE) {
      // Negative sizes become 0, and the comparison uses the stored value: asking for -5 on a
      // window of width 0 is no change and sends no WM_SIZE.
      w->cx = std::max<LONG>(cx, 0);
      w->cy = std::max<LONG>(cy, 0);
      sized = w->cx != oldCx || w->cy != oldCy;
    }
    if (fl & SWP_MOVE) {
      w->x = x;
      w->y = y;
      moved = w->x != oldX || w->y != oldY;
    }
  }
  bool native = HasNative(hwnd);
  // The back end learns the new geometry before WM_SIZE goes out, so a handler finds the widget
  // already resized.
  if ((sized || moved) && native) OnGui([&] { TheBackend().GeometryChanged(hwnd); });
  if (sized) {
    CallWindowProc(hwnd, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(w->cx, w->cy));
  }
  if (moved && w->cls && (w->cls->style & CS_MOVENOTIFY)) CallWindowProc(hwnd, WM_MOVE, 0, 0);
  if (fl & SWP_ZORDER) {
    {
      std::lock_guard lock(TreeLock());
      if (WindowPtr parent = Lookup(w->parent)) {
        auto& c = parent->children;
        // Taking the window out first keeps it from being listed twice. With children {A, B, C},
        // putting C behind A gives {A, B}, then {A, C, B}.
        c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
        if (hwndInsertBehind == HWND_BOTTOM) {
          c.push_back(hwnd);
        } else {
          auto it = std::find(c.begin(), c.end(), hwndInsertBehind);
          // A handle that is not among the siblings puts the window on top, the front of the list.
          c.insert(hwndInsertBehind == HWND_TOP || it == c.end() ? c.begin() : it + 1, hwnd);
        }
      }
    }
    if (native) OnGui([&] { TheBackend().ZOrderChanged(hwnd); });
  }
  if (fl & (SWP_SHOW | SWP_HIDE)) {
    // SWP_SHOW wins when both flags are given.
    bool show = (fl & SWP_SHOW) != 0;
    bool was;
    {
      std::lock_guard lock(TreeLock());
      was = (w->style & WS_VISIBLE) != 0;
      if (show) w->style |= WS_VISIBLE; else w->style &= ~WS_VISIBLE;
    }
    // Showing a shown window, or hiding a hidden one, reaches neither the back end nor the
    // procedures.
    if (was != show) {
      if (native) OnGui([&] { TheBackend().VisibilityChanged(hwnd); });
      SendShow(hwnd, show);
    }
  }
  if (fl & SWP_ACTIVATE) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  return TRUE;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  WindowPtr w = Lookup(hwnd);
  if (!w || !pswp) return FALSE;
  std::lock_guard lock(TreeLock());
  *pswp = SWP{};
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  // This is the window's own bit: inside a hidden parent it can still say SWP_SHOW, where
  // WinIsWindowVisible says FALSE.
  pswp->fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  return TRUE;
}

// The rectangle is in the window's own coordinates, so its origin is 0,0 and only the size varies.
// For the desktop the size comes from the back end instead of the record.
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  if (!prclDest) return FALSE;
  if (hwnd == HWND_DESKTOP) {
    LONG cx = 0, cy = 0;
    OnGui([&] { TheBackend().ScreenSize(&cx, &cy); });
    *prclDest = RECTL{0, 0, cx, cy};
    return TRUE;
  }
  WindowPtr w = Lookup(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  std::lock_guard lock(TreeLock());
  *prclDest = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

// Goes through desktop coordinates. With from at (100, 50) and to at (30, 20), the point (5, 5)
// becomes (75, 35). HWND_DESKTOP has origin 0,0, so it converts to or from screen positions.
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  if (!prgptl) return FALSE;
  POINTL from = DesktopOrigin(hwndFrom);
  POINTL to = DesktopOrigin(hwndTo);
  for (LONG i = 0; i < cwpt; ++i) {
    prgptl[i].x += from.x - to.x;
    prgptl[i].y += from.y - to.y;
  }
  return TRUE;
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) { return EffectivelyVisible(hwnd); }

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  WindowPtr w = Lookup(hwnd);
  if (!w || IsDesktopOrObject(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (w->thread != std::this_thread::get_id()) {
    BOOL ok = FALSE;
    CallOnWindowThread(hwnd, [&] { ok = WinEnableWindow(hwnd, fEnable); });
    return ok;
  }
  bool changed;
  {
    std::lock_guard lock(TreeLock());
    bool was = !(w->style & WS_DISABLED);
    if (fEnable) w->style &= ~WS_DISABLED; else w->style |= WS_DISABLED;
    // Comparing with FALSE turns any nonzero fEnable into true, so a value such as 5 counts as
    // enabling.
    changed = was != (fEnable != FALSE);
  }
  if (changed) {
    // A disabled window takes no pointer input, so it cannot keep the
    // pointer: a control that captured it on a button press and runs a
    // dialog from there (the owner is disabled meanwhile) would otherwise
    // take every click meant for the dialog.
    HWND capture = WinQueryCapture(HWND_DESKTOP);
    // WinIsChild counts a window as its own child, so this covers a capture held by hwnd itself as
    // well as by a descendant.
    if (!fEnable && capture && WinIsChild(capture, hwnd)) WinSetCapture(HWND_DESKTOP, 0);
    if (HasNative(hwnd)) OnGui([&] { TheBackend().EnabledChanged(hwnd); });
    CallWindowProc(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), 0);
  }
  return TRUE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
  WindowPtr w = Lookup(hwnd);
  if (!w) return FALSE;
  std::lock_guard lock(TreeLock());
  return !(w->style & WS_DISABLED);
}

BOOL APIENTRY WinEnableWindowUpdate(HWND hwnd, BOOL fEnable) { return Lookup(hwnd) != nullptr; }

BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL pwrc, BOOL fIncludeChildren) {
  // Without a native counterpart there is nothing to repaint, and the call succeeds as long as the
  // handle exists.
  if (!HasNative(hwnd)) return Lookup(hwnd) != nullptr;
  return CallOnWindowThread(hwnd, [&] {
    RECTL r{};
    if (pwrc) r = *pwrc;
    OnGui([&] { TheBackend().Invalidate(hwnd, pwrc ? &r : nullptr); });
  });
}

BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
  if (!HasNative(hwnd)) return Lookup(hwnd) != nullptr;
  return CallOnWindowThread(hwnd, [&] { OnGui([&] { TheBackend().Update(hwnd); }); });
}

BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus) {
  if (hwndNewFocus && hwndNewFocus != HWND_DESKTOP && !WinIsWindow(0, hwndNewFocus)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (hwndNewFocus == HWND_DESKTOP) hwndNewFocus = 0;
  auto apply = [&] {
    // The handle is recorded and WM_SETFOCUS sent before the back end moves its own focus.
    NoteFocus(hwndNewFocus);
    if (hwndNewFocus && HasNative(hwndNewFocus)) OnGui([&] { TheBackend().SetFocus(hwndNewFocus); });
  };
  // A new focus window is handled on its owner's thread. Clearing the focus has no such window, so
  // it runs on the caller's thread.
  if (hwndNewFocus) return CallOnWindowThread(hwndNewFocus, apply);
  apply();
  return TRUE;
}

HWND APIENTRY WinQueryFocus(HWND hwndDesktop) {
  std::lock_guard lock(g_focusMutex);
  return g_focus;
}

// Accepts any window and activates its top-level ancestor: for a button in a client in a frame,
// the frame. The old window's focus is saved first, then the back end and both windows are told,
// and last the focus is settled inside the new window.
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd) {
  WindowPtr w = Lookup(hwnd);
  if (!w) return FALSE;
  HWND top = hwnd;
  for (HWND p = WinQueryWindow(top, QW_PARENT); p && !IsDesktopOrObject(p); p = WinQueryWindow(p, QW_PARENT))
    top = p;
  return CallOnWindowThread(top, [&] {
    HWND old;
    // Read before the block below, because WinQueryFocus takes the same non-recursive mutex and
    // would deadlock inside it.
    HWND focusNow = WinQueryFocus(HWND_DESKTOP);
    bool focusInOld = false;
    {
      std::lock_guard lock(g_focusMutex);
      old = g_active;
      g_active = top;
    }
    // Decided from the focus as it was on entry, since the activation and the messages below can
    // move it.
    if (old && old != top && focusNow && WinIsChild(focusNow, old)) focusInOld = true;
    if (focusInOld) {
      std::lock_guard lock(g_focusMutex);
      g_savedFocus[old] = focusNow;
    }
    if (HasNative(top)) OnGui([&] { TheBackend().Activate(top); });
    // Activating the window that is already active sends no WM_ACTIVATE, but still goes through
    // the focus step below.
    if (old != top) {
      if (old && WinIsWindow(0, old)) CallWindowProc(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(top));
      CallWindowProc(top, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
    }
    // Activation gives the focus back to where it was when the window was
    // made inactive (the list a dialog was opened from), else to the
    // frame's client, unless it is already inside.
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // The focus was read again after the messages, so a WM_ACTIVATE handler that put it somewhere
    // inside top has its choice kept.
    if (!focus || !WinIsChild(focus, top)) {
      HWND saved = 0;
      {
        std::lock_guard lock(g_focusMutex);
        auto it = g_savedFocus.find(top);
        if (it != g_savedFocus.end()) saved = it->second;
        g_savedFocus.erase(top);
      }
      // The saved window may have been destroyed, moved elsewhere, hidden or disabled in the
      // meantime; the client or the frame then takes its place.
      if (saved && !(WinIsWindow(0, saved) && WinIsChild(saved, top) && WinIsWindowVisible(saved) &&
                     WinIsWindowEnabled(saved)))
        saved = 0;
      HWND client = WinWindowFromID(top, FID_CLIENT);
      WinSetFocus(HWND_DESKTOP, saved ? saved : client ? client : top);
    }
  });
}

HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop) {
  std::lock_guard lock(g_focusMutex);
  return g_active;
}

// g_capture changes at once on whichever thread calls, so WinQueryCapture agrees straight away.
// The back end may only be touched on the GUI thread, so from elsewhere it follows later.
BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd) {
  if (hwnd && hwnd != HWND_DESKTOP && !WinIsWindow(0, hwnd)) return FALSE;
  {
    std::lock_guard lock(g_focusMutex);
    g_capture = hwnd == HWND_DESKTOP ? 0 : hwnd;
  }
  HWND target = hwnd == HWND_DESKTOP ? 0 : hwnd;
  if (IsGuiThread()) {
    TheBackend().SetCapture(target);
  } else {
    // target is captured by value because this function has returned by the time the post runs.
    PostToGuiThread([target] { TheBackend().SetCapture(target); });
  }
  return TRUE;
}

HWND APIENTRY WinQueryCapture(HWND hwndDesktop) {
  std::lock_guard lock(g_focusMutex);
  return g_capture;
}
