// The viewer: one extracted member shown as read-only text in a window of
// its own, with copy to the clipboard and forward search.
#pragma once

#include "os2.h"

#define VIEWER_CLASS "ViewWindow"
#define ID_VIEWERRESOURCES 3000  // menu, accelerator table and icon
#define ID_VIEWERTOOLBAR 1
#define ID_VIEWERMLE 3
#define ID_VIEWERSTATUSBAR 3

#define VIEWER_FILE_SIZE 256    // szFile: 255 characters and the NUL
#define VIEWER_SEARCH_SIZE 100  // szSearch, szAgain: 99 characters and the NUL

// The viewer's commands: menu items, accelerators and toolbar buttons.
#define IDM_VIEWERMENU 100
#define IDM_COPY 101
#define IDM_SEARCH 102
#define IDM_AGAIN 103
#define IDM_VIEWEREXIT 104

// The Search dialog and its controls.
#define idw_Search 1150
#define HELP_SEARCH 1150
#define ID_SEARCHTEXT 3
#define ID_MATCHCASE 4

typedef struct _VIEWER {
  HAB hab;
  HWND hWndClient;
  HWND hWndFrame;
  HWND hWndTitlebar;
  HWND hWndMenu;
  HWND hWndToolbar;
  HWND hWndStatusbar;
  HWND hWndStatusText;
  BOOL fLoadPending;
  HWND hWndMle;
  CHAR szFile[VIEWER_FILE_SIZE];
  CHAR szSearch[VIEWER_SEARCH_SIZE];
  CHAR szAgain[VIEWER_SEARCH_SIZE];
  BOOL fMatchCase;
} VIEWER, *PVIEWER;

// Opens a viewer on the extracted file pszFile (a full path), shown at
// (100, 75), 600 by 400, on top. The file is read and deleted when the
// window is first shown. Returns the frame, or NULLHANDLE when the class
// cannot be registered, the window cannot be made, or the path does not fit
// into szFile. hwndOwner is not used: the viewer has no owner.
HWND OpenViewer(HWND hwndOwner, PCSZ pszFile);

MRESULT EXPENTRY wpViewer(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The record kept in a viewer client's window word 0.
PVIEWER ViewerInfo(HWND hwndClient);

// The Search dialog (owner the viewer's client window, creation parameter
// the viewer's record): 1 when confirmed with OK, else 0.
ULONG ShowSearchDlg(HWND hwndOwner, PVIEWER pWin);
MRESULT EXPENTRY wpidw_SearchDlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The viewer's Search and Again commands.
MRESULT ViewerSearch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ViewerAgain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
