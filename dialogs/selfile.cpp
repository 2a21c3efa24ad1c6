/*
 * Fills a FILEDLG, runs it and copies the chosen name back.
 */
#include "selfile.h"

#include <cstdio>
#include <cstring>

MRESULT SelectFileIntoField(HWND hwndDlg, USHORT idField, PCSZ pszTitle, PCSZ pszFileSpec) {
  FILEDLG fild;
  memset(&fild, 0, sizeof(fild));
  fild.cbSize = sizeof(FILEDLG);
  fild.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  fild.pszTitle = (PSZ)pszTitle;
  snprintf(fild.szFullFile, sizeof(fild.szFullFile), "%s", pszFileSpec);
  // A nonzero handle only says the dialog ran; lReturn tells OK from Cancel.
  if (WinFileDlg(HWND_DESKTOP, hwndDlg, &fild) && fild.lReturn == DID_OK)
    WinSetDlgItemText(hwndDlg, idField, fild.szFullFile);
  return 0;
}
