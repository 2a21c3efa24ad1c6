#include "worker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arcfunc.h"
#include "assertion.h"
#include "progress.h"
#include "request.h"
#include "thread2.h"

static const char szModule[] = "thread2";
static const char szObjectClass[] = "ObjectWindow";

// The archiver's last lines, and a failure message with them after it.
#define CCH_ARCHIVER_LINES (CAPTURE_LINES_SHOWN * (CCH_CAPTURE_LINE + 1) + 1)
#define CCH_FAILURE_TEXT (ARCHIVE_PATH_SIZE + 128 + CCH_ARCHIVER_LINES)

typedef MRESULT (*PFNHANDLER)(HWND, ULONG, MPARAM, MPARAM);
typedef struct _MSGENTRY {
  ULONG msg;
  PFNHANDLER pfn;
} MSGENTRY;

static MRESULT ObjCreate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
static MRESULT ObjDoOperation(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

static const MSGENTRY ObjectMessages[] = {
    {WM_CREATE, ObjCreate},
    {UM_DOOPERATION, ObjDoOperation},
    {0, NULL},
};

static void ShowBox(PCSZ pszText, PCSZ pszTitle, ULONG flStyle) {
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, pszText, pszTitle, 0, flStyle | MB_OK | MB_MOVEABLE);
}

// The operation failed: one message, an empty status, and no reply. When
// the archiver ran, its own last words follow, so that the user learns why;
// one that the user cancelled says only that.
// The message, then the archiver's last lines (or its exit code when it
// said nothing).
static void ComposeArchiverMessage(PSZ pszMessage, size_t cbMessage, PCSZ pszText) {
  static CHAR szLines[CCH_ARCHIVER_LINES];
  if (ArchiverLastLines(szLines, sizeof(szLines)) > 0) {
    snprintf(pszMessage, cbMessage, "%s\n\n%s", pszText, szLines);
  } else {
    snprintf(pszMessage, cbMessage, "%s\n\nThe archiver ended with exit code %u.", pszText,
             (unsigned)LastArchiverEnd().usExitCode);
  }
}

static void Fail(PMAININFO pInfo, PCSZ pszText, BOOL fArchiverSpoke) {
  static CHAR szMessage[CCH_FAILURE_TEXT];
  if (OperationCancelled()) {
    ShowBox("Operation cancelled.", "Information", MB_INFORMATION);
    WinSetWindowText(pInfo->hWndStatusText, "");
    return;
  }
  if (!fArchiverSpoke) {
    snprintf(szMessage, sizeof(szMessage), "%s", pszText);
  } else {
    ComposeArchiverMessage(szMessage, sizeof(szMessage), pszText);
  }
  // Read: others may have the files while the box waits for the user.
  ReleaseCaptureFiles();
  ShowBox(szMessage, "Error", MB_ERROR);
  WinSetWindowText(pInfo->hWndStatusText, "");
}

// An operation of the archiver's own judgement: it failed, or it is done
// and whatever the archiver warned about is shown.
static BOOL Judged(PMAININFO pInfo, ULONG rc, PCSZ pszFailure) {
  if (rc != 0) {
    Fail(pInfo, pszFailure, LastArchiverVerdict() == ARCHIVER_FAILED);
    return FALSE;
  }
  static CHAR szLines[CCH_ARCHIVER_LINES];
  if (LastArchiverVerdict() == ARCHIVER_WARNINGS && ArchiverLastLines(szLines, sizeof(szLines)) > 0) {
    ReleaseCaptureFiles();
    ShowBox(szLines, "Warning", MB_WARNING);
  }
  return TRUE;
}

typedef struct _PROGRESSTEXT {
  USHORT usCode;
  PCSZ pszText;
  ProgressLines lines;
} PROGRESSTEXT;

static const PROGRESSTEXT ProgressTexts[] = {
    {IDM_OPEN, "Getting file list...", LINES_LISTED},
    {IDM_ADD, "Adding files...", LINES_REPORTED},
    {IDM_DELETE, "Deleting files...", LINES_REPORTED},
    {IDM_EXTRACT, "Extracting files...", LINES_REPORTED},
    {IDM_MAKEEXE, "Creating EXE file...", LINES_REPORTED},
    {0, NULL, LINES_LISTED},
};

// How many members an extraction will report: every entry of the list, or
// the names selected; 0 when a typed file specification decides.
static ULONG ExpectedMembers(PMAININFO pInfo, POPREQUEST pRequest) {
  if (pRequest->usCode != IDM_EXTRACT) return 0;
  if (!pRequest->Files || !pRequest->Files[0])
    return (ULONG)LONGFROMMR(WinSendMsg(pInfo->hWndList, LM_QUERYITEMCOUNT, 0, 0));
  return pRequest->fExtractSelected ? (ULONG)CmdSplitWords(pRequest->Files).size() : 0;
}

static void BeginOperationProgress(PMAININFO pInfo, POPREQUEST pRequest) {
  for (const PROGRESSTEXT* p = ProgressTexts; p->usCode != 0; p++) {
    if (p->usCode == pRequest->usCode) {
      BeginProgress(pInfo->hWndStatusText, p->pszText, p->lines,
                    ExpectedMembers(pInfo, pRequest));
      return;
    }
  }
}

// A box to show once the result is delivered: the list it speaks of is then
// in the window behind it, and the files it was read from are free again.
static CHAR szAfterResult[CCH_FAILURE_TEXT];

static BOOL RunList(PMAININFO pInfo, POPREQUEST pRequest) {
  if (ArchiveType(pRequest->szArchive) == ARCHIVE_NONE) {
    Fail(pInfo, "Unknown archive type.", FALSE);
    return FALSE;
  }
  ULONG rc = ListArchive(pRequest->szArchive);
  if (rc != 0) {
    char szText[ARCHIVE_PATH_SIZE + 64];
    snprintf(szText, sizeof(szText), "Unable to open %s, error code = %d", pRequest->szArchive,
             (int)rc);
    Fail(pInfo, szText, FALSE);
    return FALSE;
  }
  // The parser decides whether the archive listed; warnings of the archiver
  // do not stop it.
  if (!BuildFileList(pRequest->szArchive)) {
    Fail(pInfo, "Unable to build file list.", LastArchiverEnd().fRan);
    return FALSE;
  }
  // A damaged archive lists the members that could be read, and the user
  // learns that the list may be short. (A cancelled one ended by request.)
  if (LastArchiverVerdict() == ARCHIVER_FAILED && !OperationCancelled()) {
    ComposeArchiverMessage(szAfterResult, sizeof(szAfterResult),
                           "The archiver reported an error: the list may be incomplete.");
  }
  return TRUE;
}

// The command has already removed the archive file: the archiver's delete
// finds nothing, and what it says of that does not count.
static BOOL RunWholeArchiveDelete(POPREQUEST pRequest, PSZ pszFiles) {
  DeleteFiles(pRequest->szArchive, pszFiles);
  return TRUE;
}

// Runs one request; TRUE when the client is to be told it succeeded. The
// back-end releases the request's file list whatever happens.
static BOOL RunRequest(PMAININFO pInfo, POPREQUEST pRequest) {
  PSZ pszFiles = pRequest->Files;
  pRequest->Files = NULL;
  switch (pRequest->usCode) {
    case IDM_OPEN:
      pRequest->Files = pszFiles;  // a listing takes none; released with the request
      return RunList(pInfo, pRequest);
    case IDM_ADD:
      return Judged(pInfo,
                    AddFiles(pRequest->szArchive, pszFiles, pRequest->ulAddMode,
                             pRequest->ulCompression, pRequest->fCollect, pRequest->fStorePaths,
                             pRequest->fMoveFiles),
                    "Unable to add the specified files.");
    case IDM_DELETE:
      if (pRequest->fDeleteArchive) return RunWholeArchiveDelete(pRequest, pszFiles);
      return Judged(pInfo, DeleteFiles(pRequest->szArchive, pszFiles),
                    "Unable to delete the specified files.");
    case IDM_EXTRACT:
      return Judged(pInfo,
                    ExtractFiles(pRequest->szArchive, pszFiles, pRequest->szExtractDir,
                                 pRequest->fNewerOnly, pRequest->fRestoreDirs),
                    "Unable to extract the specified files.");
    case IDM_MAKEEXE:
      return Judged(pInfo, MakeExe(pRequest->szArchive), "Unable to create .EXE file.");
    default:
      pRequest->Files = pszFiles;  // no back-end took it
      return TRUE;
  }
}

// The result names the archive it belongs to, as the type test left it
// (trimmed). It is sent, not posted: the files the operation left (the list
// file of a listing) are read while it still keeps the termination queue
// that guards them. A window that has gone takes nothing.
static void DeliverResult(PMAININFO pInfo, USHORT usCode, POPREQUEST pRequest) {
  WinSendMsg(pInfo->hWndClient, UM_OPERATIONDONE, MPFROMSHORT(usCode),
             MPFROMP(pRequest->szArchive));
}

static MRESULT ObjCreate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinSetWindowPtr(hwnd, QWL_USER, PVOIDFROMMP(mp1));
  return 0;
}

static MRESULT ObjDoOperation(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(hwnd, QWL_USER);
  USHORT usCode = SHORT1FROMMP(mp1);
  POPREQUEST pRequest = (POPREQUEST)PVOIDFROMMP(mp2);
  // Posted without a request of its own: it works on what pInfo holds now,
  // in its turn (posting it again would queue it behind later requests).
  if (!pRequest) pRequest = MakeRequest(pInfo, usCode);
  if (!pRequest) return 0;
  pRequest->usCode = usCode;
  BeginOperation();
  WinEnableMenuItem(pInfo->hWndMenu, IDM_CANCEL, TRUE);
  BeginOperationProgress(pInfo, pRequest);
  KeepCaptureFiles();
  szAfterResult[0] = '\0';
  BOOL fDone = RunRequest(pInfo, pRequest);
  EndOperation();
  WinEnableMenuItem(pInfo->hWndMenu, IDM_CANCEL, FALSE);
  if (fDone) DeliverResult(pInfo, usCode, pRequest);
  ReleaseCaptureFiles();
  DiscardRequest(pRequest);
  if (fDone && szAfterResult[0]) ShowBox(szAfterResult, "Error", MB_ERROR);
  return 0;
}

MRESULT EXPENTRY wpObject(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  for (const MSGENTRY* p = ObjectMessages; p->msg != 0 || p->pfn != NULL; p++) {
    if (p->msg == msg) return p->pfn(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Requests still queued when the loop ends are never run; release them.
static void DiscardQueuedRequests(HAB hab, HWND hwndObject) {
  QMSG qmsg;
  while (WinPeekMsg(hab, &qmsg, hwndObject, UM_DOOPERATION, UM_DOOPERATION, PM_REMOVE)) {
    DiscardRequest((POPREQUEST)PVOIDFROMMP(qmsg.mp2));
  }
}

void ObjectThread(void* pArg) {
  PMAININFO pInfo = (PMAININFO)pArg;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);

  BOOL fSuccess = WinCancelShutdown(hmq, TRUE);
  CHECK_ERR(hab, fSuccess);
  fSuccess = WinRegisterClass(hab, szObjectClass, wpObject, 0, sizeof(PVOID));
  CHECK_ERR(hab, fSuccess);
  pInfo->hWndObject = WinCreateWindow(HWND_OBJECT, szObjectClass, "", 0, 0, 0, 0, 0,
                                      HWND_OBJECT, HWND_BOTTOM, 0, pInfo, NULL);
  CHECK_ERR(hab, pInfo->hWndObject);

  // Cancel is offered only while an operation runs.
  WinEnableMenuItem(pInfo->hWndMenu, IDM_CANCEL, FALSE);
  WinPostMsg(pInfo->hWndClient, UM_OPERATIONDONE, MPFROMSHORT(OPERATION_READY), 0);

  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);

  DiscardQueuedRequests(hab, pInfo->hWndObject);
  WinPostMsg(pInfo->hWndClient, WM_QUIT, 0, 0);
  WinDestroyWindow(pInfo->hWndObject);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}
