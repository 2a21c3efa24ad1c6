// Module thread2: the worker thread and the child session runner.
#include "thread2.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "progress.h"
#include "util.h"

// ---- Child session runner --------------------------------------------------

#define STRTSYNC_QUEUE "\\QUEUES\\STRTSYNC.QUE"
#define CCH_RUNNER_MESSAGE 100
#define CB_OBJECT_BUFFER 50
#define PROGRESS_INTERVAL 250  // ms: a few updates a second at most
#define QUEUE_RETRY_INTERVAL 50  // ms between tries for a termination queue in use

ULONG ulQueueWaitLimit = 11UL * 60 * 1000;

// The DOS settings of every DOS session: NUL-terminated strings ended by an
// empty one (the literal's own NUL).
static const CHAR achDosSettings[] =
    "IDLE_SECONDS=1\0"
    "IDLE_SENSITIVITY=50\0"
    "DPMI_DOS_API=AUTO\0";

static VOID ShowRunnerError(PCSZ pszFormat, APIRET rc) {
  CHAR szMessage[CCH_RUNNER_MESSAGE] = "";
  std::snprintf(szMessage, sizeof szMessage, pszFormat, (unsigned)rc);
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szMessage, "Error", 0,
                MB_OK | MB_ERROR | MB_MOVEABLE);
}

ULONG IsDosProgram(PCSZ pszProgram) {
  // Left at 0 when the type cannot be read, so such a name counts as no DOS
  // program and is started as a session of the default type.
  ULONG ulAppType = 0;
  DosQueryAppType(pszProgram, &ulAppType);
  return (ulAppType & FAPPTYP_DOS) ? 1 : 0;
}

// The session being waited for, and whether the user has cancelled the
// operation it belongs to; the main thread reads and sets them.
// Both sides store, then load the other's: sequentially consistent atomics,
// so one of them always sees the other.
static std::atomic<ULONG> idRunningSession{0};
static std::atomic<BOOL> fCancelled{FALSE};
static std::atomic<BOOL> fOperationRunning{FALSE};
static std::atomic<ULONG> idStoppedSession{0};
// Whether this thread runs the operation: a Cancel keeps only its runs from
// starting, never the main thread's own (View, drag) after it.
static thread_local BOOL fRunsOperation = FALSE;

static BOOL CancelledHere(void) { return fRunsOperation && fCancelled; }

void BeginOperation(void) {
  fCancelled = FALSE;
  idStoppedSession = 0;
  fRunsOperation = TRUE;
  fOperationRunning = TRUE;
}

void EndOperation(void) {
  fOperationRunning = FALSE;
  fRunsOperation = FALSE;
  EndProgress();
}

BOOL CancelOperation(void) {
  if (!fOperationRunning) return FALSE;
  fCancelled = TRUE;
  ULONG idSession = idRunningSession;
  // An archiver that has ended already has done its work: only one that is
  // stopped while it runs makes its operation a cancelled one.
  if (idSession != 0 && DosStopSession(STOP_SESSION_SPECIFIED, idSession) == NO_ERROR)
    idStoppedSession = idSession;
  return TRUE;
}

BOOL OperationCancelled(void) { return fCancelled; }

// Waits for the termination element, showing the archiver's progress a few
// times a second meanwhile.
static APIRET WaitForSessionEnd(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbElement,
                                PPVOID ppvElement, PBYTE pbPriority) {
  HEV hevArrival = 0;
  if (DosCreateEventSem(NULL, &hevArrival, 0, FALSE) != NO_ERROR)
    return DosReadQueue(hq, pRequest, pcbElement, ppvElement, 0, DCWW_WAIT, pbPriority, 0);
  APIRET rc;
  for (;;) {
    rc = DosReadQueue(hq, pRequest, pcbElement, ppvElement, 0, DCWW_NOWAIT, pbPriority,
                      hevArrival);
    if (rc != ERROR_QUE_EMPTY) break;
    if (DosWaitEventSem(hevArrival, PROGRESS_INTERVAL) == ERROR_TIMEOUT) ShowProgress();
    ULONG cPosts = 0;
    DosResetEventSem(hevArrival, &cPosts);
  }
  DosCloseEventSem(hevArrival);
  return rc;
}

ULONG RunChildSession(PSZ pszProgram, PSZ pszInputs) {
  USHORT usResult = 0;
  return RunChildSessionFor(pszProgram, pszInputs, nullptr, &usResult);
}

// The termination element: the session's id, then its result code.
static USHORT SessionResult(PVOID pvElement, ULONG cbElement) {
  USHORT ausElement[2] = {0, 0};
  if (!pvElement || cbElement < sizeof ausElement) return 0;
  std::memcpy(ausElement, pvElement, sizeof ausElement);
  return ausElement[1];
}

// A queue kept past its run (see KeepCaptureFiles), on this thread only.
static thread_local BOOL fKeepingQueue = FALSE;
static thread_local HQUEUE hqKept = 0;

void KeepCaptureFiles(void) { fKeepingQueue = TRUE; }

void ReleaseCaptureFiles(void) {
  fKeepingQueue = FALSE;
  if (hqKept) DosCloseQueue(hqKept);
  hqKept = 0;
}

// The end of a run with the queue: closed, or kept for the files it guards.
static void EndQueueUse(HQUEUE hq) {
  if (fKeepingQueue) {
    hqKept = hq;
    return;
  }
  DosCloseQueue(hq);
}

// The queue's name is system-wide, and it guards the capture files too:
// while another run (here or in another Cratewise) holds it, this one waits
// its turn, still answering what is sent to its thread, until the limit or
// a Cancel.
static APIRET CreateTerminationQueue(PHQUEUE phq) {
  ULONG ulWaited = 0;
  for (;;) {
    APIRET rc = DosCreateQueue(phq, QUE_FIFO | QUE_CONVERT_ADDRESS, STRTSYNC_QUEUE);
    if (rc != ERROR_QUE_DUPLICATE || ulWaited >= ulQueueWaitLimit || CancelledHere()) return rc;
    QMSG qmsg;
    WinPeekMsg(0, &qmsg, NULLHANDLE, 0, 0, PM_NOREMOVE);
    DosSleep(QUEUE_RETRY_INTERVAL);
    ulWaited += QUEUE_RETRY_INTERVAL;
  }
}

static BOOL WriteSessionInput(const SESSIONINPUT& input) {
  std::FILE* pFile = crt_fopen(input.pszFile, "wb");
  if (!pFile) return FALSE;
  BOOL fWritten = std::fwrite(input.pchText, 1, input.cbText, pFile) == input.cbText;
  if (std::fclose(pFile) != 0) fWritten = FALSE;
  if (!fWritten) DosDelete(input.pszFile);
  return fWritten;
}

static void RemoveSessionInput(const SESSIONINPUT* pInput) {
  if (pInput) DosDelete(pInput->pszFile);
}

ULONG RunChildSessionFor(PSZ pszProgram, PSZ pszInputs, PCSZ pszOutputFile, PUSHORT pusResult) {
  return RunChildSessionWithInput(pszProgram, pszInputs, pszOutputFile, nullptr, pusResult);
}

ULONG RunChildSessionWithInput(PSZ pszProgram, PSZ pszInputs, PCSZ pszOutputFile,
                               const SESSIONINPUT* pInput, PUSHORT pusResult) {
  *pusResult = 0;
  // A queue this thread keeps is this run's: its earlier run has ended.
  HQUEUE hqTermination = hqKept;
  hqKept = 0;
  APIRET rc = hqTermination ? NO_ERROR : CreateTerminationQueue(&hqTermination);
  if (rc == ERROR_QUE_DUPLICATE && CancelledHere()) return ERROR_OPERATION_CANCELLED;
  if (rc == ERROR_QUE_DUPLICATE) {
    ShowRunnerError("Another Cratewise is busy with an archive (RC == %u).\n"
                    "Please try again when it has finished.", rc);
    return rc;
  }
  if (rc != NO_ERROR) {
    ShowRunnerError("DosCreateQueue failed, RC == %u\n", rc);
    return rc;
  }
  if (pszOutputFile) DosDelete(pszOutputFile);
  if (pInput && !WriteSessionInput(*pInput)) {
    ShowRunnerError("Unable to write the list of names for the archiver (RC == %u).",
                    ERROR_CANNOT_MAKE);
    EndQueueUse(hqTermination);
    return ERROR_CANNOT_MAKE;
  }

  STARTDATA sd;
  std::memset(&sd, 0, sizeof sd);
  sd.Length = STARTDATA_LENGTH_FULL;
  sd.Related = SSF_RELATED_CHILD;
  sd.FgBg = SSF_FGBG_BACK;
  sd.TraceOpt = SSF_TRACEOPT_NONE;
  sd.PgmTitle = "Processing Archive file";
  sd.PgmName = TrimBlanks(pszProgram);
  sd.PgmInputs = TrimBlanks(pszInputs);
  sd.InheritOpt = SSF_INHERTOPT_SHELL;
  if (IsDosProgram(pszProgram)) {
    sd.SessionType = SSF_TYPE_WINDOWEDVDM;
    sd.Environment = achDosSettings;
  } else {
    sd.SessionType = SSF_TYPE_DEFAULT;
    sd.Environment = 0;
  }
  sd.PgmControl = SSF_CONTROL_INVISIBLE;
  CHAR achObjectBuffer[CB_OBJECT_BUFFER];
  sd.ObjectBuffer = achObjectBuffer;
  sd.ObjectBuffLen = sizeof achObjectBuffer;
  sd.TermQ = STRTSYNC_QUEUE;

  // A cancelled operation starts no further session.
  if (CancelledHere()) {
    RemoveSessionInput(pInput);
    EndQueueUse(hqTermination);
    return ERROR_OPERATION_CANCELLED;
  }
  ULONG idSession = 0;
  PID pid = 0;
  rc = DosStartSession(&sd, &idSession, &pid);
  if (rc != NO_ERROR) {
    ShowRunnerError("DosStartSession failed, RC == %u\n", rc);
    RemoveSessionInput(pInput);
    EndQueueUse(hqTermination);
    return rc;
  }
  idRunningSession = idSession;
  if (CancelledHere() && DosStopSession(STOP_SESSION_SPECIFIED, idSession) == NO_ERROR)
    idStoppedSession = idSession;

  // The element's data (session id and result code) belongs to the system,
  // which releases it with the queue.
  REQUESTDATA request;
  ULONG cbElement = 0;
  PVOID pvElement = 0;
  BYTE bPriority = 0;
  rc = WaitForSessionEnd(hqTermination, &request, &cbElement, &pvElement, &bPriority);
  idRunningSession = 0;
  RemoveSessionInput(pInput);
  if (rc != NO_ERROR && rc != ERROR_QUE_EMPTY) {
    ShowRunnerError("DosReadQueue failed, RC == %u\n", rc);
    // Never kept: the session's end may still arrive in it.
    DosCloseQueue(hqTermination);
    return rc;
  }
  if (rc == NO_ERROR) *pusResult = SessionResult(pvElement, cbElement);
  EndQueueUse(hqTermination);
  if (idStoppedSession == idSession) return ERROR_OPERATION_CANCELLED;
  return 0;
}
