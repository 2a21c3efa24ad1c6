/*
 * Moves choices between a dialog's controls and the PMAININFO that DialogInfo finds for it. Both
 * store routines build a heap copy and pass it to StoreText, which makes pi->Files its owner.
 * StoreCreateParam must have run before any routine here that uses the record.
 */
#include "dlgfiles.h"

#include <cstdlib>
#include <cstring>

#include "assertion.h"
#include "dlgproc.h"
#include "launch.h"

static BOOL StoreText(PMAININFO pi, PSZ pszText, PCSZ pszModule) {
  if (!pszText) {
    AssertFailed(__LINE__, pszModule, "pi->Files");
    return FALSE;
  }
  // The old list goes only once its replacement exists, so a failed allocation leaves pi->Files
  // usable.
  ReleaseFileList(pi->Files);
  pi->Files = pszText;
  return TRUE;
}

BOOL StoreFieldAsFiles(HWND hwndDlg, USHORT idField, PCSZ pszModule) {
  LONG cchText = WinQueryDlgItemTextLength(hwndDlg, idField);
  if (cchText < 0) cchText = 0;
  // Five characters take 7 bytes: the text, its terminator and one spare.
  PSZ pszText = (PSZ)std::malloc((size_t)cchText + 2);
  if (pszText) {
    pszText[0] = '\0';
    WinQueryDlgItemText(hwndDlg, idField, cchText + 1, pszText);
  }
  return StoreText(DialogInfo(hwndDlg), pszText, pszModule);
}

BOOL StoreEmptyFiles(HWND hwndDlg, PCSZ pszModule) {
  PSZ pszText = (PSZ)std::calloc(1, 1);
  return StoreText(DialogInfo(hwndDlg), pszText, pszModule);
}

BOOL TakeListSelection(HWND hwndDlg, USHORT idSelected) {
  PMAININFO pi = DialogInfo(hwndDlg);
  LONG lFirst = (LONG)LONGFROMMR(
      WinSendMsg(pi->hWndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
  pi->fSelection = lFirst != LIT_NONE;
  if (!pi->fSelection) WinEnableWindow(WinWindowFromID(hwndDlg, idSelected), FALSE);
  return pi->fSelection;
}

void SetButton(HWND hwndDlg, USHORT idButton, BOOL fChecked) {
  WinSendDlgItemMsg(hwndDlg, idButton, BM_SETCHECK, MPFROMSHORT(fChecked ? 1 : 0), 0);
}

BOOL ButtonIsChecked(HWND hwndDlg, USHORT idButton) {
  return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, idButton, BM_QUERYCHECK, 0, 0)) != 0;
}
