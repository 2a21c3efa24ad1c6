// The file list's subclass: button 2 starts dragging members out, and drops
// onto the list go to the client.
#include "client.h"
#include "drag.h"

MRESULT EXPENTRY wpList(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND hwndClient = WinQueryWindow(hwnd, QW_OWNER);
  PMAININFO pInfo = ClientInfo(hwndClient);
  if (!pInfo) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  BOOL fArchiveOpen = pInfo->szArchive[0] != '\0';

  switch (msg) {
    case WM_BUTTON2DOWN:
      if (!fArchiveOpen) break;
      WinSendMsg(hwndClient, UM_STARTDRAG, 0, 0);
      return 0;
    case DM_DRAGLEAVE:
    case DM_DROP:
      WinSendMsg(hwndClient, msg, mp1, mp2);
      return 0;
    case DM_DRAGOVER:
      return DropIndicator(pInfo, mp1);
  }
  return pInfo->pfnListProc(hwnd, msg, mp1, mp2);
}
