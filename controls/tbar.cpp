// The toolbar: a raised strip of bitmap buttons that it draws itself. A click
// sends its parent the same WM_COMMAND as the menu item of that identifier.
#include <cstdlib>
#include <cctype>

#include "controls.h"
#include "strip.h"
#include "ctlassert.h"

static const char szToolbarClass[] = "ToolbarClass";
// Set by WinRegisterToolbar, which therefore has to run before the hit tests and SendCommand use
// it.
static HAB habToolbar;  // for the rectangle calls, which take an anchor block

// NULL until WM_CREATE stores the record and after DestroyToolbar clears it.
static PTOOLBAR ToolbarOf(HWND hwnd) {
  return (PTOOLBAR)WinQueryWindowPtr(hwnd, 0);
}

BOOL WinRegisterToolbar(HAB hab) {
  habToolbar = hab;
  return WinRegisterClass(hab, szToolbarClass, ToolbarProc, CS_SIZEREDRAW | CS_MOVENOTIFY,
                          sizeof(PVOID));
}

HWND CreateToolbar(HWND hwndParent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, LONG lColor) {
  HWND hwnd = CreateStrip(szToolbarClass, hwndParent, id, x, y, &cx, &cy);
  // The record was made by WM_CREATE during the creating call, so the place can be filled in at
  // once, with the height CreateStrip settled on.
  PTOOLBAR pToolbar = hwnd ? ToolbarOf(hwnd) : NULL;
  if (pToolbar) RecordStripPlace(&pToolbar->place, hwndParent, x, y, cy, lColor);
  return hwnd;
}

// Compares without regard to case. The loop stops at the end of the shorter string, and the final
// test is true only if both ended there, so "Check" does not match "Checkbox". The casts keep
// tolower's argument in its valid range for characters above 127.
static BOOL SameName(PCSZ psz1, PCSZ psz2) {
  for (; *psz1 && *psz2; psz1++, psz2++) {
    if (std::tolower((UCHAR)*psz1) != std::tolower((UCHAR)*psz2)) return FALSE;
  }
  return *psz1 == *psz2;
}

// A NULL or unknown name gives a panel, the kind that loads no bitmaps and takes no clicks.
static USHORT KindFromName(PCSZ pszKind) {
  if (!pszKind) return TBK_PANEL;
  if (SameName(pszKind, "Button") || SameName(pszKind, "PushButton")) return TBK_BUTTON;
  if (SameName(pszKind, "Check") || SameName(pszKind, "Checkbox")) return TBK_CHECK;
  return TBK_PANEL;
}

// Fills the next slot and returns its index, or -1 if the window has no record. Nothing is redrawn
// here; the item appears with the next paint. When 39 items are counted, further calls reuse slot
// 39 and return 39, and the loops that paint and hit-test do not reach it.
LONG Toolbar_AddItem(HMODULE hmod, HWND hwndToolbar, PCSZ pszKind, ULONG ulCommand, LONG x,
                     LONG y, LONG cx, LONG cy, ULONG idBitmapUp, ULONG idBitmapDown, BOOL f3D,
                     BOOL fFrame) {
  PTOOLBAR pToolbar = ToolbarOf(hwndToolbar);
  if (!pToolbar) return -1;

  LONG n = pToolbar->cItems;
  PTBITEM pItem = &pToolbar->aItems[n];
  pItem->usKind = KindFromName(pszKind);
  // Without a picture of its own, the pressed state shows the same bitmap. It is still loaded a
  // second time, so hbmUp and hbmDown are separate handles and DestroyToolbar deletes both.
  if (idBitmapDown == 0) idBitmapDown = idBitmapUp;

  pItem->ulCommand = ulCommand;
  pItem->hbmUp = pItem->hbmDown = NULLHANDLE;
  if (pItem->usKind != TBK_PANEL) {
    HPS hps = WinGetPS(hwndToolbar);
    // The bitmap is scaled to two pixels less than the item each way, which leaves room for the
    // frame and the raised edges.
    pItem->hbmUp = GpiLoadBitmap(hps, hmod, idBitmapUp, cx - 2, cy - 2);
    pItem->hbmDown = GpiLoadBitmap(hps, hmod, idBitmapDown, cx - 2, cy - 2);
    WinReleasePS(hps);
  }
  pItem->rcl.xLeft = x;
  pItem->rcl.yBottom = y;
  pItem->rcl.xRight = x + cx;
  pItem->rcl.yTop = y + cy;
  pItem->fDown = FALSE;
  pItem->fEnabled = TRUE;
  pItem->f3D = f3D ? TRUE : FALSE;
  pItem->fFrame = fFrame ? TRUE : FALSE;

  if (pToolbar->cItems < TB_MAXITEMS) pToolbar->cItems++;
  return n;
}

// Draws the item from its current state, so callers change fDown first. The order matters: the
// frame or background comes first, then the picture, then the 3D edges over the picture's border.
static void DrawItem(HPS hps, PTBITEM pItem) {
  if (pItem->usKind == TBK_PANEL) pItem->fFrame = pItem->f3D = FALSE;
  LONG xL = pItem->rcl.xLeft, yB = pItem->rcl.yBottom;
  LONG xR = pItem->rcl.xRight, yT = pItem->rcl.yTop;

  GpiSetColor(hps, CLR_BLACK);
  // The box reaches one pixel above, below and to the right of the item's rectangle: an item from
  // (10, 5) to (34, 29) is boxed from (10, 30) to (35, 4).
  POINTL ptl = {xL, yT + 1};
  GpiMove(hps, &ptl);
  ptl.x = xR + 1;
  ptl.y = yB - 1;
  if (pItem->fFrame) {
    GpiBox(hps, DRO_OUTLINE, &ptl, 0, 0);
  } else {
    // Without a frame the same area is filled, which also wipes the picture of the previous state.
    GpiSetColor(hps, CLR_PALEGRAY);
    GpiBox(hps, DRO_OUTLINEFILL, &ptl, 0, 0);
    GpiSetColor(hps, CLR_BLACK);
  }

  if (pItem->usKind == TBK_PANEL) {
    GpiSetColor(hps, CLR_DARKGRAY);
    StripLine(hps, xL, yT, xL, yB);
    StripLine(hps, xL, yT, xR, yT);
    GpiSetColor(hps, CLR_WHITE);
    StripLine(hps, xL, yB, xR, yB);
    StripLine(hps, xR, yB, xR, yT);
    return;
  }
  if (pItem->hbmUp == NULLHANDLE) return;

  // A pressed button's picture moves one pixel to the right.
  POINTL ptlBitmap = {pItem->fDown ? xL + 2 : xL + 1, yB + 2};
  WinDrawBitmap(hps, pItem->fDown ? pItem->hbmDown : pItem->hbmUp, NULL, &ptlBitmap,
                CLR_BACKGROUND, CLR_BACKGROUND, DBM_NORMAL);
  if (!pItem->f3D) return;

  // Light from the upper left: a raised button has white top and left edges and a dark, partly
  // doubled right and bottom. A pressed one gets only the dark top and left.
  GpiSetColor(hps, pItem->fDown ? CLR_DARKGRAY : CLR_WHITE);
  StripLine(hps, xL + 1, yT, xR, yT);
  StripLine(hps, xL + 1, yT, xL + 1, yB);
  if (pItem->fDown) return;
  GpiSetColor(hps, CLR_DARKGRAY);
  StripLine(hps, xR, yT, xR, yB);
  StripLine(hps, xR - 1, yT - 1, xR - 1, yB);
  StripLine(hps, xR - 1, yB, xL + 1, yB);
}

// Draws at once instead of waiting for WM_PAINT, so a press shows before any command is sent.
static void RedrawItem(HWND hwnd, PTBITEM pItem) {
  HPS hps = WinGetPS(hwnd);
  DrawItem(hps, pItem);
  WinReleasePS(hps);
}

static void PaintToolbar(HWND hwnd, PTOOLBAR pToolbar) {
  HPS hps = BeginStripPaint(hwnd, &pToolbar->place, -1, -1, NULL);

  for (LONG i = 0; i < pToolbar->cItems; i++) DrawItem(hps, &pToolbar->aItems[i]);
  WinEndPaint(hps);
}

// The position is two signed 16-bit values in the toolbar's own coordinates, as are the item
// rectangles. A disabled item is never hit.
static BOOL IsHit(PTBITEM pItem, MPARAM mpPosition) {
  POINTL ptl = {SHORT1FROMMP(mpPosition), SHORT2FROMMP(mpPosition)};
  return pItem->fEnabled && WinPtInRect(habToolbar, &pItem->rcl, &ptl);
}

// The command may end the toolbar (a viewer's Exit closes the viewer with its
// bars): FALSE then, and the caller touches its record no more.
static BOOL SendCommand(HWND hwnd, PTOOLBAR pToolbar, PTBITEM pItem) {
  WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), WM_COMMAND, MPFROMLONG(pItem->ulCommand),
             MPFROMP(pToolbar));
  return WinIsWindow(habToolbar, hwnd) && ToolbarOf(hwnd) == pToolbar;
}

// A check item flips and sends its command on the press and keeps its state on release. A button
// only goes down here; its command waits for OnButton1Up. Only the first item hit is handled.
static void OnButton1Down(HWND hwnd, PTOOLBAR pToolbar, MPARAM mp1) {
  for (LONG i = 0; i < pToolbar->cItems; i++) {
    PTBITEM pItem = &pToolbar->aItems[i];
    if (pItem->usKind == TBK_PANEL || !IsHit(pItem, mp1)) continue;
    pToolbar->iActive = i;
    pItem->fDown = !pItem->fDown;
    RedrawItem(hwnd, pItem);
    // On FALSE the record may already be freed, so even fCaptured must not be set.
    if (pItem->usKind == TBK_CHECK && !SendCommand(hwnd, pToolbar, pItem)) return;
    break;
  }
  pToolbar->fCaptured = TRUE;
  // With the mouse captured, the release arrives here even when it happens outside the toolbar,
  // and a pressed button can come up again.
  WinSetCapture(HWND_DESKTOP, hwnd);
}

static void OnMouseMove(HWND hwnd, PTOOLBAR pToolbar, MPARAM mp1) {
  WinSetPointer(HWND_DESKTOP, pToolbar->hptrArrow);
  // iActive is -1 until an item has been pressed for the first time.
  if (!pToolbar->fCaptured || pToolbar->iActive < 0) return;
  PTBITEM pItem = &pToolbar->aItems[pToolbar->iActive];
  if (pItem->usKind == TBK_BUTTON && IsHit(pItem, mp1) && !pItem->fDown) {
    pItem->fDown = TRUE;
    RedrawItem(hwnd, pItem);
  }
}

// A button released under the pointer comes up and sends its command; one released elsewhere comes
// up without sending, which is how a user cancels a press. Check items are left as they are.
static void OnButton1Up(HWND hwnd, PTOOLBAR pToolbar, MPARAM mp1) {
  for (LONG i = 0; i < pToolbar->cItems; i++) {
    PTBITEM pItem = &pToolbar->aItems[i];
    BOOL fHit = IsHit(pItem, mp1);
    if (fHit && pItem->fDown) {
      if (pItem->usKind == TBK_BUTTON) {
        // Raised and redrawn before the command goes out, since pItem may be gone afterwards.
        pItem->fDown = FALSE;
        RedrawItem(hwnd, pItem);
        if (!SendCommand(hwnd, pToolbar, pItem)) return;
      }
    } else if (!fHit && pItem->usKind == TBK_BUTTON && pItem->fDown) {
      pItem->fDown = FALSE;
      RedrawItem(hwnd, pItem);
    }
  }
  pToolbar->fCaptured = FALSE;
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
}

static void DestroyToolbar(HWND hwnd, PTOOLBAR pToolbar) {
  for (LONG i = 0; i < pToolbar->cItems; i++) {
    if (pToolbar->aItems[i].hbmUp) GpiDeleteBitmap(pToolbar->aItems[i].hbmUp);
    if (pToolbar->aItems[i].hbmDown) GpiDeleteBitmap(pToolbar->aItems[i].hbmDown);
  }
  // Cleared before the free, so messages that still arrive go to the default procedure.
  WinSetWindowPtr(hwnd, 0, NULL);
  free(pToolbar);
}

MRESULT EXPENTRY ToolbarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PTOOLBAR pToolbar = ToolbarOf(hwnd);
  // Handled ahead of the NULL test below, because the record does not exist until this message
  // creates it.
  if (msg == WM_CREATE) {
    pToolbar = (PTOOLBAR)calloc(1, sizeof(TOOLBAR));
    CONTROL_ASSERT(pToolbar);
    WinSetWindowPtr(hwnd, 0, pToolbar);
    pToolbar->hptrArrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    WinSetPointer(HWND_DESKTOP, pToolbar->hptrArrow);
    // The zeroed record would otherwise name item 0 as the active one.
    pToolbar->iActive = -1;
    return 0;
  }
  if (!pToolbar) return WinDefWindowProc(hwnd, msg, mp1, mp2);

  switch (msg) {
    case WM_PAINT: PaintToolbar(hwnd, pToolbar); return 0;
    case WM_BUTTON1DOWN: OnButton1Down(hwnd, pToolbar, mp1); return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, pToolbar, mp1); return 0;
    case WM_BUTTON1UP: OnButton1Up(hwnd, pToolbar, mp1); return 0;
    case WM_BUTTON2DOWN:
      WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), msg, mp1, mp2);
      return 0;
    case WM_USER: RelayoutStrip(hwnd, &pToolbar->place, mp1); return 0;
    case WM_SETFOCUS:
      // When the bar itself is told that it gains the focus, it hands it to its parent.
      if (HWNDFROMMP(mp1) == hwnd && SHORT1FROMMP(mp2)) {
        WinSetFocus(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT));
        return 0;
      }
      break;
    case WM_DESTROY: DestroyToolbar(hwnd, pToolbar); return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
