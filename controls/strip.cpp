#include "strip.h"

HWND CreateStrip(PCSZ pszClass, HWND hwndParent, ULONG id, LONG x, LONG y, PLONG pcx, PLONG pcy) {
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

void StripLine(HPS hps, LONG x1, LONG y1, LONG x2, LONG y2) {
  POINTL ptl = {x1, y1};
  GpiMove(hps, &ptl);
  ptl.x = x2;
  ptl.y = y2;
  GpiLine(hps, &ptl);
}
