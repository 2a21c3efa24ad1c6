// What the toolbar and the status bar have in common: a strip of the full
// screen width created along one edge of its parent, which keeps its
// distance from the parent's top edge when the parent is resized.
#pragma once

#include "controls.h"

// Creates a bar of the class, visible, owned by its parent; a size of 0 is
// the screen's width or height, and *pcx, *pcy are left holding the size
// used. NULLHANDLE on failure.
HWND CreateStrip(PCSZ pszClass, HWND hwndParent, ULONG id, LONG x, LONG y, PLONG pcx, PLONG pcy);

// Records where the creator placed the bar, measured from the parent's top.
void RecordStripPlace(PSTRIPPLACE pPlace, HWND hwndParent, LONG x, LONG y, LONG cy,
                      LONG lColor);

// Follows the parent's new size (mp1 of the parent's WM_SIZE, passed on in
// WM_USER): the recorded distance from its top, its full width.
void RelayoutStrip(HWND hwnd, const STRIPPLACE* pPlace, MPARAM mp1);

// Begins painting a bar: fills what is to be painted with the bar's colour
// and draws its raised edges. The bar is as wide as the screen, so its right
// edge is drawn where the parent ends. The two bars' edges end a pixel apart:
// the right edge rises to the bar's height plus dyRightEdge, the top edge
// runs to the bar's width plus dxTopEdge. *pxParentRight receives the right
// edge of the parent's rectangle. End with WinEndPaint.
HPS BeginStripPaint(HWND hwnd, const STRIPPLACE* pPlace, LONG dyRightEdge, LONG dxTopEdge,
                    PLONG pxParentRight);

// A line from (x1, y1) to (x2, y2) in the current colour.
void StripLine(HPS hps, LONG x1, LONG y1, LONG x2, LONG y2);
