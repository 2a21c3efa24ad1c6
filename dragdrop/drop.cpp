// Files dropped onto the main window: their full paths, each written as the
// archive's family takes one name, go to the Add command, which opens the
// Add files dialog in its "Add dropped files" form.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arcfunc.h"
#include "drag.h"
#include "util.h"

#define MAX_DROPPED_FILES 100

static PMAININFO InfoOf(HWND hwndClient) {
  return (PMAININFO)WinQueryWindowPtr(hwndClient, QWL_USER);
}

MRESULT DropIndicator(PMAININFO pInfo, MPARAM mp1) {
  DrgAccessDraginfo((PDRAGINFO)PVOIDFROMMP(mp1));
  BOOL fArchiveOpen = pInfo && pInfo->szArchive[0] != '\0';
  return MRFROM2SHORT(fArchiveOpen ? DOR_DROP : DOR_NODROP, DO_UNKNOWN);
}

MRESULT DragOverClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DropIndicator(InfoOf(hwnd), mp1);
}

MRESULT DragLeaveClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return 0;
}

// The item's container name followed by its source name, each read whole:
// a new allocation, NULL when memory runs out.
static PSZ DroppedPath(PDRAGITEM pditem) {
  ULONG cchContainer = DrgQueryStrNameLen(pditem->hstrContainerName);
  ULONG cchSource = DrgQueryStrNameLen(pditem->hstrSourceName);
  PSZ pszPath = (PSZ)malloc(cchContainer + cchSource + 1);
  if (!pszPath) return NULL;
  pszPath[0] = '\0';
  if (cchContainer) DrgQueryStrName(pditem->hstrContainerName, cchContainer + 1, pszPath);
  if (cchSource) DrgQueryStrName(pditem->hstrSourceName, cchSource + 1, pszPath + strlen(pszPath));
  return pszPath;
}

static void ShowBox(HWND hwndOwner, PCSZ pszText, PCSZ pszTitle, ULONG flStyle) {
  WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, pszTitle, 0, flStyle | MB_MOVEABLE);
}

// A file whose name no archiver command line can carry (a double quote in
// it, say) is left out, and the user is told which.
static void WarnUnwritableName(HWND hwnd, PCSZ pszPath) {
  CHAR szMessage[2 * CCHMAXPATH];
  snprintf(szMessage, sizeof(szMessage),
           "The name %s cannot be passed to the archiver;\nIgnoring this file.", pszPath);
  ShowBox(hwnd, szMessage, "Warning", MB_OK | MB_WARNING);
}

// The dropped-names text of the first cItems items: each full path written
// literally for the archive's family, separated by single blanks. FALSE
// when memory runs out.
static BOOL DroppedNames(HWND hwnd, PMAININFO pInfo, PDRAGINFO pdinfo, ULONG cItems,
                         PSZ* ppszNames) {
  PSZ pszNames = NULL;
  for (ULONG i = 0; i < cItems; i++) {
    PSZ pszPath = DroppedPath(DrgQueryDragitemPtr(pdinfo, i));
    if (!pszPath) {
      free(pszNames);
      return FALSE;
    }
    // An item with neither name contributes nothing.
    if (pszPath[0] && !AddLiteralName(pInfo->szArchive, &pszNames, pszPath, NAME_FILE)) {
      WarnUnwritableName(hwnd, pszPath);
    }
    free(pszPath);
  }
  if (!pszNames) pszNames = (PSZ)calloc(1, 1);
  *ppszNames = pszNames;
  return pszNames != NULL;
}

MRESULT DropOnClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = InfoOf(hwnd);
  PDRAGINFO pdinfo = (PDRAGINFO)PVOIDFROMMP(mp1);
  if (!pInfo || !DrgAccessDraginfo(pdinfo)) return 0;
  // Members dragged out of the list and let go over this window.
  if (pdinfo->hwndSource == hwnd || pdinfo->hwndSource == pInfo->hWndList) {
    DrgFreeDraginfo(pdinfo);
    return 0;
  }
  ULONG cItems = DrgQueryDragitemCount(pdinfo);
  if (cItems > MAX_DROPPED_FILES) {
    ShowBox(hwnd, "Drops of more than 100 files are not allowed;\nIgnoring every file over 100.",
            "Warning", MB_OK | MB_WARNING);
    cItems = MAX_DROPPED_FILES;
  }
  PSZ pszNames = NULL;
  if (!DroppedNames(hwnd, pInfo, pdinfo, cItems, &pszNames)) {
    ShowBox(hwnd, "Memory allocation error; Unable to process dropped files!", "Error",
            MB_OK | MB_ERROR);
    DrgFreeDraginfo(pdinfo);
    return 0;
  }
  TrimBlanks(pszNames);
  pInfo->fDropped = TRUE;
  WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_ADD), MPFROMP(pszNames));
  DrgFreeDraginfo(pdinfo);
  return 0;
}
