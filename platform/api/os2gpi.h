// Presentation spaces and drawing: colours, lines, boxes, bitmaps, and the
// window calls that hand out presentation spaces. Coordinates are PM
// coordinates: pixels, origin at the window's lower left corner, y upwards.
#pragma once

#include "os2def.h"

#define GPI_ERROR 0
#define GPI_OK 1
#define GPI_ALTERROR (-1)

// Colour indexes of the default colour table.
#define CLR_ERROR (-255)
#define CLR_FALSE (-5)
#define CLR_TRUE (-4)
#define CLR_DEFAULT (-3)
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

// System colours.
#define SYSCLR_WINDOW (-20)
#define SYSCLR_MENU (-21)

// GpiBox.
#define DRO_FILL 1
#define DRO_OUTLINE 2
#define DRO_OUTLINEFILL 3

// WinDrawBitmap.
#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL APIENTRY WinEndPaint(HPS hps);
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst,
                            LONG clrFore, LONG clrBack, ULONG fl);

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryColor(HPS hps);
BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint);
LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);
// Loads bitmap resource id of module hmod (0: the program), stretched to
// width by height pixels unless both are 0. NULLHANDLE when there is none.
HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG width, LONG height);
BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm);
