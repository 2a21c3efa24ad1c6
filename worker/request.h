// One archive operation as the main window asks the worker for it. The
// request carries its own copy of everything the operation reads, so a
// command issued while it waits in the queue cannot change it.
#pragma once

#include "pinfo.h"

typedef struct _OPREQUEST {
  USHORT usCode;  // IDM_OPEN, IDM_ADD, IDM_DELETE, IDM_EXTRACT, IDM_MAKEEXE
  CHAR szArchive[ARCHIVE_PATH_SIZE];
  PSZ Files;  // taken over from pInfo; released by the back-end that runs
  ULONG ulAddMode;
  ULONG ulCompression;
  BOOL fCollect;
  BOOL fStorePaths;
  BOOL fMoveFiles;
  BOOL fRestoreDirs;
  BOOL fNewerOnly;
  BOOL fExtractSelected;  // Files are the list's selected entries
  CHAR szExtractDir[ARCHIVE_PATH_SIZE];
  BOOL fDeleteArchive;  // a delete after the command removed the archive file itself
} OPREQUEST, *POPREQUEST;

// A request made from what pInfo holds now; it takes pInfo->Files over
// (pInfo->Files becomes 0). NULL when there is no memory for it; the file
// list has then been released.
POPREQUEST MakeRequest(PMAININFO pInfo, USHORT usCode);

// Posts UM_DOOPERATION with usCode to the worker, with a request made from
// what pInfo holds now. The request takes pInfo->Files over (pInfo->Files
// becomes 0), so every file list is released exactly once. FALSE when the
// request could not be posted; its file list has then been released.
BOOL PostOperation(PMAININFO pInfo, USHORT usCode);

// Releases a request that will not run, with its file list.
void DiscardRequest(POPREQUEST pRequest);
