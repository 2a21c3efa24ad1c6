/*
 * Creates a bar, remembers its place, and later moves and paints it from that record. The caller
 * owns the STRIPPLACE and fills it through RecordStripPlace, which RelayoutStrip and
 * BeginStripPaint then read. Window coordinates start at the bottom left, so the top edge is the
 * larger y.
 */
#include "strip.h"

HWND CreateStrip(PCSZ pszClass, HWND hwndParent, ULONG id, LONG x, LONG y, PLONG pcx, PLONG pcy) {
  // Written back because the caller goes on to record the height.
  if (*pcx == 0) *pcx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  if (*pcy == 0) *pcy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  return WinCreateWindow(hwndParent, pszClass, "", WS_VISIBLE, x, y, *pcx, *pcy, hwndParent,
                         HWND_TOP, id, NULL, NULL);
}

void RecordStripPlace(PSTRIPPLACE pPlace, HWND hwndParent, LONG x, LONG y, LONG cy,
                      LONG lColor) {
  RECTL rclParent;
  WinQueryWindowRect(hwndParent, &rclParent);
  pPlace->usX = (USHORT)x;
  // With a parent 300 high and y 260 this stores 40; at a new height of 200 RelayoutStrip puts the
  // bar at 160.
  pPlace->usTopDistance = (USHORT)(rclParent.yTop - y);
  pPlace->usHeight = (USHORT)cy;
  pPlace->lColor = lColor;
}

void RelayoutStrip(HWND hwnd, const STRIPPLACE* pPlace, MPARAM mp1) {
  RECTL rclParent;
  WinQueryWindowRect(WinQueryWindow(hwnd, QW_PARENT), &rclParent);
  WinSetWindowPos(hwnd, HWND_TOP, rclParent.xLeft + pPlace->usX,
                  SHORT2FROMMP(mp1) - pPlace->usTopDistance, SHORT1FROMMP(mp1), pPlace->usHeight,
                  SWP_MOVE | SWP_SIZE);
}

HPS BeginStripPaint(HWND hwnd, const STRIPPLACE* pPlace, LONG dyRightEdge, LONG dxTopEdge,
                    PLONG pxParentRight) {
  RECTL rclUpdate, rclBar, rclParent;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclUpdate);
  WinFillRect(hps, &rclUpdate, pPlace->lColor);

  WinQueryWindowRect(hwnd, &rclBar);
  WinQueryWindowRect(WinQueryWindow(hwnd, QW_PARENT), &rclParent);
  LONG W = rclBar.xRight, H = rclBar.yTop, PW = rclParent.xRight;
  LONG halfBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER) / 2;

  GpiSetColor(hps, CLR_DARKGRAY);
  StripLine(hps, 0, 0, PW - halfBorder + 1, 0);
  StripLine(hps, PW - halfBorder + 1, 0, PW - halfBorder + 1, H + dyRightEdge);
  GpiSetColor(hps, CLR_WHITE);
  StripLine(hps, 0, H - 1, W + dxTopEdge, H - 1);
  // Ends below the window's bottom row, so the left edge covers the full height.
  StripLine(hps, 0, H - 1, 0, -2);
  if (pxParentRight) *pxParentRight = PW;
  return hps;
}

void StripLine(HPS hps, LONG x1, LONG y1, LONG x2, LONG y2) {
  POINTL ptl = {x1, y1};
  GpiMove(hps, &ptl);
  ptl.x = x2;
  ptl.y = y2;
  GpiLine(hps, &ptl);
}
