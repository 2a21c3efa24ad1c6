// System values, rectangles, pointers, strings and the alarm.
#include <algorithm>
#include <cstring>

#include "pointers.h"
#include "resources.h"
#include "wintree.h"

namespace os2p::win {
namespace {

// Guards the handle map, the counter and the current pointer. It is not recursive, so it must be
// released before calling anything that may reach QueryPointerSource.
std::mutex g_ptrMutex;
std::map<HPOINTER, PointerSource> g_pointers;
// Starts above the system pointers' range, 0x6001 to 0x6040, so the number alone tells the two
// kinds of handle apart.
HPOINTER g_nextPointer = 0x7000;
HPOINTER g_current = 0;

}  // namespace

// Resolves a handle to the place its picture comes from. System handles are decoded by
// subtraction, 0x6003 giving id 3, and need no entry in the map; the base value itself is not a
// pointer. For an unknown handle the source is left untouched.
bool QueryPointerSource(HPOINTER hptr, PointerSource* source) {
  if (hptr > kSystemPointerBase && hptr <= kSystemPointerBase + 64) {
    *source = PointerSource{};
    source->systemId = LONG(hptr - kSystemPointerBase);
    return true;
  }
  std::lock_guard lock(g_ptrMutex);
  auto it = g_pointers.find(hptr);
  if (it == g_pointers.end()) return false;
  *source = it->second;
  return true;
}

}  // namespace os2p::win

using namespace os2p::win;

LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue) {
  // These sizes remain the answer if the call to the GUI thread cannot be delivered.
  LONG cx = 640, cy = 480;
  switch (iSysValue) {
    case SV_CXSCREEN:
    case SV_CXFULLSCREEN:
      OnGui([&] { TheBackend().ScreenSize(&cx, &cy); });
      return cx;
    case SV_CYSCREEN:
      OnGui([&] { TheBackend().ScreenSize(&cx, &cy); });
      return cy;
    case SV_CYFULLSCREEN:
      OnGui([&] { TheBackend().ScreenSize(&cx, &cy); });
      // Leaves out the 20 units reported as the title bar's height: 480 becomes 460.
      return cy - 20;
    // The title bar and the menu bar are one height, so a child placed
    // from the client's top by (top + SV_CYTITLEBAR - SV_CYMENU) sits at the top.
    case SV_CYTITLEBAR:
    case SV_CYMENU: return 20;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER: return 4;
    case SV_CXBORDER:
    case SV_CYBORDER: return 1;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME: return 3;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL: return 16;
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON: return 20;
    case SV_CXICON:
    case SV_CYICON:
    case SV_CXPOINTER:
    case SV_CYPOINTER: return 32;
    case SV_DBLCLKTIME: return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK: return 4;
    case SV_CMOUSEBUTTONS: return 3;
    case SV_MOUSEPRESENT: return 1;
    case SV_SWAPBUTTON: return 0;
    case SV_CURSORRATE: return 500;
    case SV_ALARM: return 1;
    // An unlisted value gives 0 without setting an error.
    default: return 0;
  }
}

// The left and bottom edges belong to the rectangle, the right and top edges do not: from 0 to 10,
// x may be 0 or 9 but not 10. Adjoining rectangles therefore never share a point.
BOOL APIENTRY WinPtInRect(HAB hab, PRECTL prcl, PPOINTL pptl) {
  if (!prcl || !pptl) return FALSE;
  return pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom &&
         pptl->y < prcl->yTop;
}

BOOL APIENTRY WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  if (!prcl) return FALSE;
  *prcl = RECTL{xLeft, yBottom, xRight, yTop};
  return TRUE;
}

BOOL APIENTRY WinCopyRect(HAB hab, PRECTL prclDst, PRECTL prclSrc) {
  if (!prclDst || !prclSrc) return FALSE;
  *prclDst = *prclSrc;
  return TRUE;
}

// A missing rectangle counts as empty, and so does one whose edges are equal or reversed.
BOOL APIENTRY WinIsRectEmpty(HAB hab, PRECTL prcl) {
  return !prcl || prcl->xRight <= prcl->xLeft || prcl->yTop <= prcl->yBottom;
}

BOOL APIENTRY WinIntersectRect(HAB hab, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2) {
  if (!prclDst || !prclSrc1 || !prclSrc2) return FALSE;
  // Worked out in a local so that the destination may be one of the sources. Rectangles that only
  // touch do not intersect: x ranges 0 to 10 and 10 to 20 give left 10 and right 10, which is
  // empty.
  RECTL r{std::max(prclSrc1->xLeft, prclSrc2->xLeft), std::max(prclSrc1->yBottom, prclSrc2->yBottom),
          std::min(prclSrc1->xRight, prclSrc2->xRight), std::min(prclSrc1->yTop, prclSrc2->yTop)};
  if (WinIsRectEmpty(hab, &r)) {
    *prclDst = RECTL{0, 0, 0, 0};
    return FALSE;
  }
  *prclDst = r;
  return TRUE;
}

// Gives the smallest rectangle around both, including any gap between them. An empty source is
// ignored, so that its coordinates cannot stretch the result.
BOOL APIENTRY WinUnionRect(HAB hab, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2) {
  if (!prclDst || !prclSrc1 || !prclSrc2) return FALSE;
  // With both empty the second is still copied to the destination, and the result is FALSE.
  if (WinIsRectEmpty(hab, prclSrc1)) { *prclDst = *prclSrc2; return !WinIsRectEmpty(hab, prclSrc2); }
  if (WinIsRectEmpty(hab, prclSrc2)) { *prclDst = *prclSrc1; return TRUE; }
  *prclDst = RECTL{std::min(prclSrc1->xLeft, prclSrc2->xLeft), std::min(prclSrc1->yBottom, prclSrc2->yBottom),
                   std::max(prclSrc1->xRight, prclSrc2->xRight), std::max(prclSrc1->yTop, prclSrc2->yTop)};
  return TRUE;
}

BOOL APIENTRY WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft += cx;
  prcl->xRight += cx;
  prcl->yBottom += cy;
  prcl->yTop += cy;
  return TRUE;
}

// Moves each edge outward, so the width grows by twice cx. Negative amounts shrink and can cross
// the edges: 0 to 4 with cx -3 becomes 3 to 1, which WinIsRectEmpty reports as empty.
BOOL APIENTRY WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft -= cx;
  prcl->xRight += cx;
  prcl->yBottom -= cy;
  prcl->yTop += cy;
  return TRUE;
}

// Only computes a handle; nothing is loaded or recorded, whatever fLoad says, so there is nothing
// for WinDestroyPointer to remove.
HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad) {
  if (iptr < 1 || iptr > 64) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  return kSystemPointerBase + HPOINTER(iptr);
}

HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres) {
  res::Blob blob;
  // The image is read to prove that the resource exists and is then dropped. The handle records
  // just the module and id, from which the picture can be found again.
  if (!res::LoadImageData(hmod, RT_POINTER, idres, &blob)) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  std::lock_guard lock(g_ptrMutex);
  HPOINTER h = g_nextPointer++;
  PointerSource s;
  s.hmod = hmod;
  s.id = idres;
  g_pointers[h] = s;
  return h;
}

// Returns FALSE for system pointers, which have no entry in the map.
BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) {
  std::lock_guard lock(g_ptrMutex);
  return g_pointers.erase(hptr) ? TRUE : FALSE;
}

// Accepts 0 as well as a known handle. The choice is recorded from whichever thread calls, but the
// back end is told only when that is the GUI thread.
BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew) {
  PointerSource s;
  if (hptrNew && !QueryPointerSource(hptrNew, &s)) {
    SetError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  {
    // The lock ends with this block because the back end may look the handle up through
    // QueryPointerSource, which takes the same mutex.
    std::lock_guard lock(g_ptrMutex);
    g_current = hptrNew;
  }
  if (os2p::win::IsGuiThread()) OnGui([&] { TheBackend().SetPointer(hptrNew); });
  return TRUE;
}

HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop) {
  std::lock_guard lock(g_ptrMutex);
  return g_current;
}

BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl) {
  if (!pptl) return FALSE;
  // Stays false if the call never reaches the GUI thread.
  bool ok = false;
  OnGui([&] { ok = TheBackend().PointerPos(pptl); });
  return ok;
}

BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType) {
  OnGui([&] { TheBackend().Beep(); });
  return TRUE;
}

// Copies at most cchMax - 1 characters plus a terminator and returns the count without it: "Hello"
// with cchMax 4 stores "Hel" and returns 3. A missing string stores an empty one, sets the error
// and returns 0.
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
  if (!pchBuffer || cchMax <= 0) return 0;
  auto text = res::LoadStringResource(hmod, id);
  if (!text) {
    *pchBuffer = 0;
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  size_t n = std::min<size_t>(text->size(), size_t(cchMax - 1));
  std::memcpy(pchBuffer, text->data(), n);
  pchBuffer[n] = 0;
  return LONG(n);
}
