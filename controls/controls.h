// The toolbar and status bar controls: their records and exported functions.
#pragma once

#include "os2.h"

// Where a bar sits in its parent, as its creator placed it: the x position,
// the distance from the parent's top edge, the height, and the fill colour.
// Each bar keeps its own, so one bar never moves another.
typedef struct _STRIPPLACE {
  USHORT usX;
  USHORT usTopDistance;
  USHORT usHeight;
  LONG lColor;
} STRIPPLACE, *PSTRIPPLACE;

// Toolbar ------------------------------------------------------------------

#define TBK_BUTTON 1
#define TBK_CHECK 2
#define TBK_PANEL 3

#define TB_MAXITEMS 39  // items counted; the slot after them takes overflow

typedef struct _TBITEM {
  ULONG ulCommand;
  HBITMAP hbmUp;
  HBITMAP hbmDown;
  USHORT usKind;
  BOOL fDown;
  BOOL fFrame;
  BOOL f3D;
  BOOL fEnabled;
  RECTL rcl;
} TBITEM, *PTBITEM;

typedef struct _TOOLBAR {
  LONG iActive;
  LONG cItems;
  TBITEM aItems[TB_MAXITEMS + 1];
  // Not items: the mouse capture and what CreateToolbar recorded.
  BOOL fCaptured;
  HPOINTER hptrArrow;
  STRIPPLACE place;
} TOOLBAR, *PTOOLBAR;

BOOL WinRegisterToolbar(HAB hab);
HWND CreateToolbar(HWND hwndParent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, LONG lColor);
LONG Toolbar_AddItem(HMODULE hmod, HWND hwndToolbar, PCSZ pszKind, ULONG ulCommand, LONG x,
                     LONG y, LONG cx, LONG cy, ULONG idBitmapUp, ULONG idBitmapDown, BOOL f3D,
                     BOOL fFrame);
MRESULT EXPENTRY ToolbarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Status bar ---------------------------------------------------------------

#define SB_MAXITEMS 9  // panes counted; the slot after them takes overflow

typedef struct _SBITEM {
  HWND hwndText;
  RECTL rcl;
} SBITEM, *PSBITEM;

typedef struct _STATUSBAR {
  LONG cItems;
  SBITEM aItems[SB_MAXITEMS + 1];
  STRIPPLACE place;  // what CreateStatusbar recorded
} STATUSBAR, *PSTATUSBAR;

BOOL WinRegisterStatusbar(HAB hab);
HWND CreateStatusbar(HWND hwndParent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, LONG lColor);
HWND Statusbar_AddItem(HWND hwndStatusbar, LONG x, LONG y, LONG cx, LONG cy, PCSZ pszText,
                       PCSZ pszFont);
BOOL Statusbar_SetItemText(HWND hwndItem, PCSZ pszText);
MRESULT EXPENTRY statusbarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
