#include "actions.h"

#include "client.h"
#include "request.h"

static void SetStatus(PMAININFO pInfo, PCSZ pszText) {
  WinSetWindowText(pInfo->hWndStatusText, pszText);
}

// No dialog and no test of an open archive: the worker says when there is none.
MRESULT CmdMakeExe(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  SetStatus(pInfo, "Creating EXE file...");
  PostOperation(pInfo, IDM_MAKEEXE);
  return 0;
}
