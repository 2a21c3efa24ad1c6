/*
 * Packs the main window's current settings and file list into a heap request and posts it to the
 * worker. The list is moved, not copied, so it has one owner at a time, whether posting succeeds
 * or fails.
 */
#include "request.h"

#include <cstdlib>
#include <cstring>

#include "launch.h"

POPREQUEST MakeRequest(PMAININFO pInfo, USHORT usCode) {
  POPREQUEST pRequest = (POPREQUEST)calloc(1, sizeof(OPREQUEST));
  PSZ pszFiles = pInfo->Files;
  // Cleared before the allocation is checked, so pInfo keeps no pointer to a list that the failure
  // path releases.
  pInfo->Files = NULL;
  if (!pRequest) {
    ReleaseFileList(pszFiles);
    return NULL;
  }
  pRequest->usCode = usCode;
  memcpy(pRequest->szArchive, pInfo->szArchive, sizeof(pRequest->szArchive));
  pRequest->szArchive[ARCHIVE_PATH_SIZE - 1] = '\0';
  pRequest->Files = pszFiles;
  pRequest->ulAddMode = pInfo->ulAddMode;
  pRequest->ulCompression = pInfo->ulCompression;
  pRequest->fCollect = pInfo->fCollect;
  pRequest->fStorePaths = pInfo->fStorePaths;
  pRequest->fMoveFiles = pInfo->fMoveFiles;
  pRequest->fRestoreDirs = pInfo->fRestoreDirs;
  pRequest->fNewerOnly = pInfo->fNewerOnly;
  pRequest->fExtractSelected = pInfo->fExtractSelected;
  memcpy(pRequest->szExtractDir, pInfo->szExtractDir, sizeof(pRequest->szExtractDir));
  pRequest->szExtractDir[ARCHIVE_PATH_SIZE - 1] = '\0';
  pRequest->fDeleteArchive = pInfo->fDeleteArchive;
  return pRequest;
}

BOOL PostOperation(PMAININFO pInfo, USHORT usCode) {
  POPREQUEST pRequest = MakeRequest(pInfo, usCode);
  if (!pRequest) return FALSE;
  if (!WinPostMsg(pInfo->hWndObject, UM_DOOPERATION, MPFROMSHORT(usCode), MPFROMP(pRequest))) {
    // A failed post leaves the request with this function; after a successful one it must not be
    // touched here.
    DiscardRequest(pRequest);
    return FALSE;
  }
  return TRUE;
}

void DiscardRequest(POPREQUEST pRequest) {
  if (!pRequest) return;
  ReleaseFileList(pRequest->Files);
  free(pRequest);
}
