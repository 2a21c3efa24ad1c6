// Searching in the viewer: the Search dialog, and the Search and Again
// commands, which search forward from the cursor with the text window's
// own search.
#include <cstdio>
#include <cstring>

#include "help.h"
#include "viewer.h"

typedef MRESULT (*PFNHANDLER)(HWND, ULONG, MPARAM, MPARAM);
typedef struct _MSGENTRY {
  ULONG msg;
  PFNHANDLER pfn;
} MSGENTRY;

typedef struct _CMDENTRY {
  USHORT usId;
  PFNHANDLER pfn;
} CMDENTRY;

static void ShowViewerError(HWND hwndOwner, PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

// --- the dialog ------------------------------------------------------------

ULONG ShowSearchDlg(HWND hwndOwner, PVIEWER pWin) {
  ULONG ulResult = WinDlgBox(HWND_DESKTOP, hwndOwner, wpidw_SearchDlg, 0, idw_Search, pWin);
  if (ulResult == DID_ERROR) {
    ShowViewerError(hwndOwner, "Unable to display Dialog box:\nidw_Search");
    return 0;
  }
  return ulResult;
}

static PVIEWER SearchDlgViewer(HWND hwnd) {
  return (PVIEWER)WinQueryWindowPtr(hwnd, QWL_USER);
}

static MRESULT SearchInitDlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = (PVIEWER)PVOIDFROMMP(mp2);
  WinSetWindowPtr(hwnd, QWL_USER, pWin);
  WinSendDlgItemMsg(hwnd, ID_SEARCHTEXT, EM_SETTEXTLIMIT, MPFROMSHORT(VIEWER_SEARCH_SIZE), 0);
  if (pWin) {
    WinSetDlgItemText(hwnd, ID_SEARCHTEXT, pWin->szSearch);
    WinSendDlgItemMsg(hwnd, ID_MATCHCASE, BM_SETCHECK, MPFROMSHORT(pWin->fMatchCase), 0);
  }
  return 0;
}

static MRESULT SearchHelp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  DisplayHelp(hwndHelpInstance, HELP_SEARCH);
  return 0;
}

static MRESULT SearchNothing(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return 0;
}

static MRESULT SearchOK(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = SearchDlgViewer(hwnd);
  CHAR szText[VIEWER_SEARCH_SIZE];
  WinQueryDlgItemText(hwnd, ID_SEARCHTEXT, sizeof(szText), szText);
  if (szText[0] == '\0') {
    ShowViewerError(hwnd, "No search string specified.");
    return 0;
  }
  if (pWin) {
    strcpy(pWin->szSearch, szText);
    strcpy(pWin->szAgain, szText);
    pWin->fMatchCase =
        SHORT1FROMMR(WinSendDlgItemMsg(hwnd, ID_MATCHCASE, BM_QUERYCHECK, 0, 0)) != 0;
  }
  WinDismissDlg(hwnd, 1);
  return MRFROMLONG(1);
}

static MRESULT SearchCancel(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinDismissDlg(hwnd, 0);
  return MRFROMLONG(1);
}

static const CMDENTRY SearchCommands[] = {
    {DID_OK, SearchOK},
    {DID_CANCEL, SearchCancel},
    {0, NULL},
};

static MRESULT SearchCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  USHORT usId = SHORT1FROMMP(mp1);
  for (const CMDENTRY* p = SearchCommands; p->usId != 0; p++) {
    if (p->usId == usId) return p->pfn(hwnd, msg, mp1, mp2);
  }
  return 0;
}

static const MSGENTRY SearchMessages[] = {
    {WM_INITDLG, SearchInitDlg},
    {WM_HELP, SearchHelp},
    {WM_CONTROL, SearchNothing},
    {WM_COMMAND, SearchCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_SearchDlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  for (const MSGENTRY* p = SearchMessages; p->msg != 0; p++) {
    if (p->msg == msg) return p->pfn(hwnd, msg, mp1, mp2);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// --- searching -------------------------------------------------------------

// From the cursor to the end of the text; a match is selected, so the next
// search starts after it. Nothing found: the message names the text.
static void SearchForward(PVIEWER pWin, PSZ pszText) {
  MLE_SEARCHDATA search;
  memset(&search, 0, sizeof(search));
  search.cb = 28;
  search.pchFind = pszText;
  search.cchFind = (SHORT)strlen(pszText);
  search.pchReplace = NULL;
  search.cchReplace = 0;
  search.iptStart = -1;
  search.iptStop = -1;
  ULONG flOptions = MLFSEARCH_SELECTMATCH;
  if (pWin->fMatchCase) flOptions |= MLFSEARCH_CASESENSITIVE;
  if (LONGFROMMR(WinSendMsg(pWin->hWndMle, MLM_SEARCH, MPFROMLONG(flOptions), MPFROMP(&search)))) {
    return;
  }
  CHAR szMessage[VIEWER_SEARCH_SIZE + 32];
  snprintf(szMessage, sizeof(szMessage), "Search text\n'%s'\nnot found.", pszText);
  ShowViewerError(pWin->hWndClient, szMessage);
}

MRESULT ViewerSearch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  if (!pWin || !ShowSearchDlg(hwnd, pWin)) return 0;
  strcpy(pWin->szAgain, pWin->szSearch);
  SearchForward(pWin, pWin->szSearch);
  return 0;
}

MRESULT ViewerAgain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  if (!pWin) return 0;
  if (pWin->szAgain[0] == '\0') {
    DosBeep(880, 100);
    return 0;
  }
  SearchForward(pWin, pWin->szAgain);
  return 0;
}
