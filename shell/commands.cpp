// The command table of the main window.
#include "commands.h"

#include <cstring>

#include "client.h"
#include "help.h"
#include "kestro.h"
#include "viewcmd.h"

typedef struct _CMDENTRY {
  USHORT usId;
  PFNCOMMAND pfn;
} CMDENTRY;

static MRESULT CmdNothing(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return 0;
}

// Close: back to the state with no archive open. An operation already queued
// keeps the copy of the values it was posted with.
static MRESULT CmdClose(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  WinSendMsg(pInfo->hWndList, LM_DELETEALL, 0, 0);
  memset(pInfo->szArchive, 0, sizeof(pInfo->szArchive));
  pInfo->Files = NULL;
  pInfo->fSelection = FALSE;
  pInfo->fCollect = FALSE;
  pInfo->fStorePaths = FALSE;
  pInfo->fMoveFiles = FALSE;
  pInfo->fRestoreDirs = FALSE;
  pInfo->fNewerOnly = FALSE;
  pInfo->fExtractSelected = FALSE;
  pInfo->fDeleteArchive = FALSE;
  pInfo->fDeleteSelected = FALSE;
  WinSetWindowText(pInfo->hWndTitlebar, szProductName);
  return 0;
}

static MRESULT CmdExit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  WinSetWindowText(pInfo->hWndStatusText, "Closing");
  WinSendMsg(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

static MRESULT CmdHelpIntro(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  DisplayHelp(hwndHelpInstance, 1);
  return 0;
}

static const CMDENTRY Commands[] = {
    {IDM_FILE, CmdNothing},
    {IDM_NEW, CmdNothing},
    {IDM_OPEN, CmdNothing},
    {IDM_CLOSE, CmdClose},
    {IDM_EXIT, CmdExit},
    {IDM_ACTION, CmdNothing},
    {IDM_ADD, CmdNothing},
    {IDM_DELETE, CmdNothing},
    {IDM_VIEW, CmdView},
    {IDM_EXTRACT, CmdNothing},
    {IDM_MAKEEXE, CmdNothing},
    {IDM_OPTIONS, CmdNothing},
    {IDM_SETTINGS, CmdNothing},
    {IDM_ARCHIVERS, CmdNothing},
    {IDM_HELPMENU, CmdNothing},
    {IDM_HELPINTRO, CmdHelpIntro},
    {IDM_ABOUT, CmdNothing},
    {0, NULL},
};

MRESULT DispatchCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  USHORT usId = SHORT1FROMMP(mp1);
  for (const CMDENTRY* p = Commands; p->usId != 0; p++) {
    if (p->usId == usId) return p->pfn(hwnd, msg, mp1, mp2);
  }
  return 0;
}
