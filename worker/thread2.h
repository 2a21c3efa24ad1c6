// thread2: the worker thread, and the routine that runs a program as a
// child session and waits for its end.
#pragma once

#include "os2.h"

// Starts pszProgram with the argument text pszInputs as an invisible,
// related child session and blocks until it has ended. Both strings are
// trimmed in place. Returns 0 when the session was started and its end
// received, else the return code of the call that failed, after a message
// box has said which.
// While it waits, the progress of the operation is shown (progress.h). A
// cancelled operation's session is ended; then, and for every later run on
// the operation's thread until its next BeginOperation,
// ERROR_OPERATION_CANCELLED (other threads' runs are not the operation's).
ULONG RunChildSession(PSZ pszProgram, PSZ pszInputs);

#define ERROR_OPERATION_CANCELLED 0xF001

// How long (ms) a run waits for the termination queue that another run holds
// before it gives up with a message that another Cratewise is busy.
extern ULONG ulQueueWaitLimit;

// The worker marks the start and end of each operation. The main thread's
// Cancel ends the session that runs for it and keeps it from starting
// another; FALSE, doing nothing, when no operation runs.
void BeginOperation(void);
void EndOperation(void);
BOOL CancelOperation(void);
BOOL OperationCancelled(void);

// RunChildSession that also tells how the program ended. pszOutputFile, when
// given, is deleted once this run holds the termination queue (no other run
// can be writing it then) and before the session starts, so that whatever
// the file holds afterwards was written by this run. When the result is 0,
// *pusResult holds the result code of the session's end: the program's exit
// code.
ULONG RunChildSessionFor(PSZ pszProgram, PSZ pszInputs, PCSZ pszOutputFile, PUSHORT pusResult);

// A file that the session's program reads (a list of names too long for its
// command line). It is written once the run holds the termination queue and
// deleted when the session has ended, before the queue is given up, so no
// other run can overwrite it meanwhile and none is left behind.
struct SESSIONINPUT {
  PCSZ pszFile;
  PCSZ pchText;
  ULONG cbText;
};

// RunChildSessionFor with such a file. When it cannot be written whole, a box
// says so and nothing is started (ERROR_CANNOT_MAKE).
ULONG RunChildSessionWithInput(PSZ pszProgram, PSZ pszInputs, PCSZ pszOutputFile,
                               const SESSIONINPUT* pInput, PUSHORT pusResult);

// The termination queue's name also guards the capture and list files on
// C:, which are read after the run that wrote them has ended: by the worker
// (the archiver's verdict and last lines, the listing reader) and, for a
// listing, by the main thread. Between KeepCaptureFiles and
// ReleaseCaptureFiles, the runs of the calling thread keep the queue they
// made (a later run takes it over), so that no other run, of this program
// or another, writes or deletes those files until they have been read.
// ReleaseCaptureFiles does nothing when the thread keeps nothing.
void KeepCaptureFiles(void);
void ReleaseCaptureFiles(void);

// 1 when pszProgram is a DOS program, else 0 (also when its type cannot be
// read: no such file, or a name with arguments).
ULONG IsDosProgram(PCSZ pszProgram);
