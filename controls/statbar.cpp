// The status bar: a raised strip of sunken text panes along a window's bottom.
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "strip.h"
#include "ctlassert.h"

static const char szStatusbarClass[] = "StatusbarClass";
static const char szDefaultFont[] = "10.Helv";

// NULL before WM_CREATE has stored the record and again after WM_DESTROY has cleared it, so
// callers test the result.
static PSTATUSBAR StatusbarOf(HWND hwnd) {
  return (PSTATUSBAR)WinQueryWindowPtr(hwnd, 0);
}

// The extra window bytes hold one pointer, the bar's record at offset 0.
BOOL WinRegisterStatusbar(HAB hab) {
  return WinRegisterClass(hab, szStatusbarClass, statusbarProc, CS_SIZEREDRAW | CS_MOVENOTIFY,
                          sizeof(PVOID));
}

HWND CreateStatusbar(HWND hwndParent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, LONG lColor) {
  HWND hwnd = CreateStrip(szStatusbarClass, hwndParent, id, x, y, &cx, &cy);
  // WM_CREATE is handled inside the creating call, so the record already exists here. CreateStrip
  // has also replaced a cy of 0 by the real height, which is what gets recorded.
  PSTATUSBAR pStatusbar = hwnd ? StatusbarOf(hwnd) : NULL;
  if (pStatusbar) RecordStripPlace(&pStatusbar->place, hwndParent, x, y, cy, lColor);
  return hwnd;
}

HWND Statusbar_AddItem(HWND hwndStatusbar, LONG x, LONG y, LONG cx, LONG cy, PCSZ pszText,
                       PCSZ pszFont) {
  // Each pane is a static text window owned by the bar, while the frame around it is only a
  // rectangle kept in the record and drawn by PaintStatusbar.
  PSTATUSBAR pStatusbar = StatusbarOf(hwndStatusbar);
  if (!pStatusbar) return NULLHANDLE;

  RECTL rclBar, rclParent;
  WinQueryWindowRect(hwndStatusbar, &rclBar);
  WinQueryWindowRect(WinQueryWindow(hwndStatusbar, QW_PARENT), &rclParent);
  if (x == 0) x = 2;
  if (y == 0) y = 2;
  if (cx == 0) cx = rclParent.xRight - x;
  // The margin y is kept below and above: a bar 25 high with y 2 gives 21, so the pane's top is at
  // 23.
  if (cy == 0) cy = rclBar.yTop - 2 * y;

  LONG n = pStatusbar->cItems;
  // Once nine panes are counted, n stays 9 and each further pane overwrites the spare slot.
  PSBITEM pItem = &pStatusbar->aItems[n];
  // Later panes follow the one before, with the first pane's margin as gap.
  pItem->rcl.xLeft = n == 0 ? x : pStatusbar->aItems[n - 1].rcl.xRight + pStatusbar->aItems[0].rcl.xLeft;
  pItem->rcl.yBottom = y;
  // Taken from x even for later panes: after a first pane of x 2 and cx 100, one with x 150 and cx
  // 60 spans 104 to 210.
  pItem->rcl.xRight = x + cx;
  pItem->rcl.yTop = y + cy;

  HWND hwndText = WinCreateWindow(hwndStatusbar, WC_STATIC, pszText,
                                  WS_VISIBLE | SS_TEXT | SS_AUTOSIZE | DT_LEFT | DT_VCENTER,
                                  x + 3, y + 1, cx - 2, cy - 2, hwndStatusbar, HWND_TOP, 2,
                                  NULL, NULL);
  PCSZ pszFontName = (pszFont && *pszFont) ? pszFont : szDefaultFont;
  WinSetPresParam(hwndText, PP_FONTNAMESIZE, (ULONG)strlen(pszFontName) + 1,
                  (PVOID)pszFontName);

  if (pStatusbar->cItems < SB_MAXITEMS) pStatusbar->cItems++;
  pItem->hwndText = hwndText;
  return hwndText;
}

BOOL Statusbar_SetItemText(HWND hwndItem, PCSZ pszText) {
  return WinSetWindowText(hwndItem, pszText);
}

static void PaintStatusbar(HWND hwnd, PSTATUSBAR pStatusbar) {
  LONG PW;
  HPS hps = BeginStripPaint(hwnd, &pStatusbar->place, 0, -2, &PW);

  for (LONG i = 0; i < pStatusbar->cItems; i++) {
    PSBITEM pItem = &pStatusbar->aItems[i];
    // Recomputed at each paint so that the last pane follows the parent's width: 640 with a first
    // margin of 2 gives 638.
    if (i == pStatusbar->cItems - 1) pItem->rcl.xRight = PW - pStatusbar->aItems[0].rcl.xLeft;
    RECTL& r = pItem->rcl;
    GpiSetColor(hps, CLR_DARKGRAY);
    StripLine(hps, r.xLeft, r.yTop, r.xLeft, r.yBottom);
    StripLine(hps, r.xLeft, r.yTop, r.xRight, r.yTop);
    GpiSetColor(hps, CLR_WHITE);
    StripLine(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom);
    StripLine(hps, r.xRight, r.yBottom, r.xRight, r.yTop);
    // The text window is fitted to the frame only here, after the right edge is final.
    WinSetWindowPos(pItem->hwndText, HWND_TOP, r.xLeft + 3, r.yBottom + 1,
                    r.xRight - r.xLeft - 6, r.yTop - r.yBottom - 2,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW);
  }
  WinEndPaint(hps);
}

MRESULT EXPENTRY statusbarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PSTATUSBAR pStatusbar = StatusbarOf(hwnd);
  switch (msg) {
    case WM_CREATE:
      // Zeroed memory means no panes and no text windows yet.
      pStatusbar = (PSTATUSBAR)calloc(1, sizeof(STATUSBAR));
      CONTROL_ASSERT(pStatusbar);
      WinSetWindowPtr(hwnd, 0, pStatusbar);
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      return 0;

    case WM_PAINT:
      if (!pStatusbar) break;
      PaintStatusbar(hwnd, pStatusbar);
      return 0;

    case WM_USER:
      if (!pStatusbar) break;
      RelayoutStrip(hwnd, &pStatusbar->place, mp1);
      return 0;

    case WM_SETFOCUS:
      // Only a message that names this bar as mp1 and reports a gained focus passes the focus on
      // to the parent.
      if (HWNDFROMMP(mp1) == hwnd && SHORT1FROMMP(mp2)) {
        WinSetFocus(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT));
        return 0;
      }
      break;

    case WM_BUTTON2DOWN:
      WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), msg, mp1, mp2);
      return 0;

    case WM_DESTROY:
      if (!pStatusbar) break;
      for (LONG i = 0; i < pStatusbar->cItems; i++) {
        if (pStatusbar->aItems[i].hwndText) WinDestroyWindow(pStatusbar->aItems[i].hwndText);
      }
      // Cleared before the record is freed, so a later message finds NULL and gets the default
      // handling.
      WinSetWindowPtr(hwnd, 0, NULL);
      free(pStatusbar);
      return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
