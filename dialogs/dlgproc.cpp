/*
 * Routes dialog messages through tables that end in a zero entry, and holds the show, dismiss and
 * message box steps the dialogs share. ShowDialog passes the creation parameter to WinDlgBox, the
 * WM_INITDLG handler keeps it with StoreCreateParam, and DialogInfo returns it to later handlers.
 * DlgConfirm and DlgCancel end the dialog with 1 or 0, which ShowDialog hands back to its caller.
 */
#include "dlgproc.h"

#include <cstdio>

#include "help.h"

MRESULT DispatchDlgMessage(const DLGMSGENTRY* pTable, HWND hwndDlg, ULONG msg, MPARAM mp1,
                           MPARAM mp2) {
  for (const DLGMSGENTRY* p = pTable; p->msg != 0; p++) {
    if (p->msg == msg) return p->pfn(hwndDlg, msg, mp1, mp2);
  }
  return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}

MRESULT DispatchDlgCommand(const DLGCMDENTRY* pTable, HWND hwndDlg, ULONG msg, MPARAM mp1,
                           MPARAM mp2) {
  USHORT usId = SHORT1FROMMP(mp1);
  for (const DLGCMDENTRY* p = pTable; p->usId != 0; p++) {
    if (p->usId == usId) return p->pfn(hwndDlg, msg, mp1, mp2);
  }
  // An unlisted command stops here: WinDefDlgProc would answer WM_COMMAND by dismissing the
  // dialog.
  return 0;
}

ULONG ShowDialog(HWND hwndOwner, PFNWP pfnDlgProc, ULONG idDlg, PVOID pCreateParam,
                 PCSZ pszIdentifier) {
  ULONG ulResult = WinDlgBox(HWND_DESKTOP, hwndOwner, pfnDlgProc, 0, idDlg, pCreateParam);
  // DID_ERROR means the dialog never appeared; it is reported and then counts as not confirmed.
  if (ulResult == DID_ERROR) {
    CHAR szText[128];
    snprintf(szText, sizeof(szText), "Unable to display Dialog box:\n%s", pszIdentifier);
    WinMessageBox(HWND_DESKTOP, hwndOwner, szText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
    return 0;
  }
  // Any result other than 1 also counts as not confirmed.
  return ulResult == 1 ? 1 : 0;
}

// In WM_INITDLG, mp2 is the creation parameter; DialogInfo has nothing useful to return before
// this call.
void StoreCreateParam(HWND hwndDlg, MPARAM mp2) { WinSetWindowPtr(hwndDlg, QWL_USER, mp2); }

PMAININFO DialogInfo(HWND hwndDlg) { return (PMAININFO)WinQueryWindowPtr(hwndDlg, QWL_USER); }

MRESULT DlgIgnore(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) { return 0; }

MRESULT DlgCancel(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinDismissDlg(hwndDlg, 0);
  return MRFROMLONG(1);
}

MRESULT DlgConfirm(HWND hwndDlg) {
  WinDismissDlg(hwndDlg, 1);
  return MRFROMLONG(1);
}

MRESULT DlgShowHelp(USHORT usPanel) {
  DisplayHelp(hwndHelpInstance, usPanel);
  return 0;
}

void DlgErrorBox(HWND hwndDlg, PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, hwndDlg, pszText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

BOOL DlgAskYes(HWND hwndDlg, PCSZ pszTitle, PCSZ pszText) {
  return WinMessageBox(HWND_DESKTOP, hwndDlg, pszText, pszTitle, 0,
                       MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE) == MBID_YES;
}

void DlgInfoBox(HWND hwndDlg, PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, hwndDlg, pszText, "Information", 0,
                MB_OK | MB_INFORMATION | MB_MOVEABLE);
}
