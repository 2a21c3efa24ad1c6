// Searching in the viewer: the Search dialog, and the Search and Again
// commands, which search forward from the cursor with the text window's
// own search.
#include <cstdio>
#include <cstring>

#include "dlgproc.h"
#include "viewer.h"

static void ShowViewerError(HWND hwndOwner, PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

// --- the dialog: built as the main window's dialogs are, with the viewer's
// record as its creation parameter ------------------------------------------

ULONG ShowSearchDlg(HWND hwndOwner, PVIEWER pWin) {
  return ShowDialog(hwndOwner, wpidw_SearchDlg, idw_Search, pWin, "idw_Search");
}

static PVIEWER SearchDlgViewer(HWND hwndDlg) {
  return (PVIEWER)WinQueryWindowPtr(hwndDlg, QWL_USER);
}

static MRESULT SearchInit(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  StoreCreateParam(hwndDlg, mp2);
  PVIEWER pWin = SearchDlgViewer(hwndDlg);
  WinSendDlgItemMsg(hwndDlg, ID_SEARCHTEXT, EM_SETTEXTLIMIT, MPFROMSHORT(VIEWER_SEARCH_SIZE), 0);
  if (pWin) {
    WinSetDlgItemText(hwndDlg, ID_SEARCHTEXT, pWin->szSearch);
    WinSendDlgItemMsg(hwndDlg, ID_MATCHCASE, BM_SETCHECK, MPFROMSHORT(pWin->fMatchCase), 0);
  }
  return 0;
}

static MRESULT SearchHelp(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DlgShowHelp(HELP_SEARCH);
}

static MRESULT SearchOk(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = SearchDlgViewer(hwndDlg);
  CHAR szText[VIEWER_SEARCH_SIZE];
  WinQueryDlgItemText(hwndDlg, ID_SEARCHTEXT, sizeof(szText), szText);
  if (szText[0] == '\0') {
    DlgErrorBox(hwndDlg, "No search string specified.");
    return 0;
  }
  if (pWin) {
    strcpy(pWin->szSearch, szText);
    strcpy(pWin->szAgain, szText);
    pWin->fMatchCase =
        SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, ID_MATCHCASE, BM_QUERYCHECK, 0, 0)) != 0;
  }
  return DlgConfirm(hwndDlg);
}

static const DLGCMDENTRY SearchCommands[] = {
    {DID_OK, SearchOk},
    {DID_CANCEL, DlgCancel},
    {0, NULL},
};

static MRESULT SearchCommand(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgCommand(SearchCommands, hwndDlg, msg, mp1, mp2);
}

static const DLGMSGENTRY SearchMessages[] = {
    {WM_INITDLG, SearchInit},
    {WM_HELP, SearchHelp},
    {WM_CONTROL, DlgIgnore},
    {WM_COMMAND, SearchCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_SearchDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgMessage(SearchMessages, hwndDlg, msg, mp1, mp2);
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
