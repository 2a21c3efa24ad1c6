// The help manager: help instances, their association with windows, and the
// messages that show panels of a help library.
#pragma once

#include "os2def.h"

typedef USHORT* PHELPSUBTABLE;

typedef struct _HELPTABLE {
  USHORT idAppWindow;
  PHELPSUBTABLE phstHelpSubTable;
  USHORT idExtPanel;
} HELPTABLE, *PHELPTABLE;

typedef struct _HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PSZ pszTutorialName;
  PHELPTABLE phtHelpTable;   // a pointer, or 0xFFFF0000 | resource id
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PSZ pszHelpWindowTitle;
  ULONG fShowPanelId;
  PSZ pszHelpLibraryName;
} HELPINIT, *PHELPINIT;

#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001
#define CMIC_TOGGLE_PANEL_ID 0x0002

// mp2 of HM_DISPLAY_HELP: how mp1 names the panel.
#define HM_RESOURCEID 0
#define HM_PANELNAME 1

#define HM_MSG_BASE 0x0220
#define HM_DISMISS_WINDOW (HM_MSG_BASE + 0x0001)
#define HM_DISPLAY_HELP (HM_MSG_BASE + 0x0002)

// Error codes: HELPINIT's ulReturnCode and the replies to HM_* messages.
#define HMERR_NO_FRAME_WND_IN_CHAIN 0x00001001
#define HMERR_INVALID_ASSOC_APP_WND 0x00001002
#define HMERR_INVALID_HELP_INSTANCE_HDL 0x00001006
#define HMERR_INDEX_NOT_FOUND 0x00002001
#define HMERR_OPEN_LIB_FILE 0x00002003
#define HMERR_READ_LIB_FILE 0x00002004
#define HMERR_INVALID_LIB_FILE 0x00002006
#define HMERR_PANEL_NOT_FOUND 0x00002010

HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance);
HWND APIENTRY WinQueryHelpInstance(HWND hwndApp);
