// The main window's instance record, shared by the main window, the worker
// thread, the dialogs and the drag-and-drop handlers.
#pragma once

#include "os2.h"

#define ARCHIVE_PATH_SIZE 256  // at most 255 characters and the NUL

typedef struct _MAININFO {
  HAB hab;
  HWND hWndClient;
  HWND hWndFrame;
  HWND hWndTitlebar;
  HWND hWndMenu;
  HWND hWndToolbar;
  HWND hWndStatusbar;
  HWND hWndStatusText;
  HWND hWndList;
  HWND hWndObject;
  TID tidObject;
  CHAR szArchive[ARCHIVE_PATH_SIZE];
  PSZ Files;
  BOOL fSelection;
  HWND hWndViewer;
  PFNWP pfnListProc;
  BOOL fDropped;
  ULONG ulAddMode;
  ULONG ulCompression;
  BOOL fCollect;
  BOOL fStorePaths;
  BOOL fMoveFiles;
  BOOL fRestoreDirs;
  BOOL fNewerOnly;
  BOOL fExtractSelected;
  CHAR szExtractDir[ARCHIVE_PATH_SIZE];
  BOOL fDeleteArchive;
  BOOL fDeleteSelected;
} MAININFO, *PMAININFO;

// Messages between the main window and the worker.
#define UM_STARTDRAG 4097
#define UM_ENABLEUI 5096
#define UM_DISABLEUI 5097
#define UM_DOOPERATION 5098
#define UM_OPERATIONDONE 5099

// Command identifiers: menu items, toolbar buttons and operation codes.
#define IDM_FILE 100
#define IDM_NEW 101
#define IDM_OPEN 102
#define IDM_CLOSE 103
#define IDM_EXIT 104
#define IDM_ACTION 200
#define IDM_ADD 201
#define IDM_DELETE 202
#define IDM_VIEW 203
#define IDM_EXTRACT 204
#define IDM_MAKEEXE 205
#define IDM_CANCEL 206
#define IDM_OPTIONS 300
#define IDM_SETTINGS 301
#define IDM_ARCHIVERS 302
#define IDM_HELPMENU 400
#define IDM_HELPINTRO 401
#define IDM_ABOUT 403

// The worker's "ready" result, posted once when it starts.
#define OPERATION_READY 1
