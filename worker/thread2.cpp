// Module thread2: the worker thread and the child session runner.
#include "thread2.h"

#include <cstdio>
#include <cstring>

#include "util.h"

// ---- Child session runner --------------------------------------------------

#define STRTSYNC_QUEUE "\\QUEUES\\STRTSYNC.QUE"
#define CCH_RUNNER_MESSAGE 100
#define CB_OBJECT_BUFFER 50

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

ULONG RunChildSession(PSZ pszProgram, PSZ pszInputs) {
  HQUEUE hqTermination = 0;
  APIRET rc = DosCreateQueue(&hqTermination, QUE_FIFO | QUE_CONVERT_ADDRESS, STRTSYNC_QUEUE);
  if (rc != NO_ERROR) {
    ShowRunnerError("DosCreateQueue failed, RC == %u\n", rc);
    return rc;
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

  ULONG idSession = 0;
  PID pid = 0;
  rc = DosStartSession(&sd, &idSession, &pid);
  if (rc != NO_ERROR) {
    ShowRunnerError("DosStartSession failed, RC == %u\n", rc);
    DosCloseQueue(hqTermination);
    return rc;
  }

  // The element's data (session id and result code) belongs to the system,
  // which releases it with the queue.
  REQUESTDATA request;
  ULONG cbElement = 0;
  PVOID pvElement = 0;
  BYTE bPriority = 0;
  rc = DosReadQueue(hqTermination, &request, &cbElement, &pvElement, 0, DCWW_WAIT, &bPriority, 0);
  if (rc != NO_ERROR && rc != ERROR_QUE_EMPTY) {
    ShowRunnerError("DosReadQueue failed, RC == %u\n", rc);
    DosCloseQueue(hqTermination);
    return rc;
  }
  DosCloseQueue(hqTermination);
  return 0;
}
