// The control program: threads, sleeping and beeping, queues, sessions and
// application types.
//
// Widths follow the 32-bit system except where a value must carry a pointer
// on this host: a thread's argument is pointer-sized, and the text fields of
// STARTDATA are pointers of this host. STARTDATA.Length still counts bytes of
// the system's own 32-bit layout (60 for the full block).
#pragma once

#include <cstdint>

#include "os2def.h"

#ifndef ERROR_THREAD_NOT_TERMINATED
#define ERROR_THREAD_NOT_TERMINATED 294
#endif
#ifndef ERROR_INVALID_FREQUENCY
#define ERROR_INVALID_FREQUENCY 395
#endif
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193
#endif

// ---- Threads ---------------------------------------------------------------

typedef uintptr_t THREADPARAM;  // ULONG on the 32-bit system; here it holds a pointer
typedef VOID(APIENTRY FNTHREAD)(THREADPARAM);
typedef FNTHREAD* PFNTHREAD;

#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2

#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

#define EXIT_THREAD 0
#define EXIT_PROCESS 1

// Starts pfn(param) on a new thread. cbStack is honoured with a floor that
// keeps small stacks of the 32-bit system from overflowing on this host.
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, THREADPARAM param, ULONG flag,
                                ULONG cbStack);
// Starts a thread created with CREATE_SUSPENDED.
APIRET APIENTRY DosResumeThread(TID tid);
// Waits for the end of thread *ptid, or of any thread started here when *ptid
// is 0 (then *ptid receives the one that ended). A thread can be waited for
// once. DCWW_NOWAIT answers ERROR_THREAD_NOT_TERMINATED while it runs.
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option);
// EXIT_PROCESS ends the process at once with result; EXIT_THREAD ends the
// calling thread (the main thread: the process).
VOID APIENTRY DosExit(ULONG action, ULONG result);
// The identifier of the calling thread (1 for the main thread).
TID APIENTRY DosQueryThreadId(VOID);

APIRET APIENTRY DosSleep(ULONG msec);
// Sounds the bell; frequency 37 to 32767 Hz, else ERROR_INVALID_FREQUENCY.
// Returns at once: the desktop plays the sound on its own.
APIRET APIENTRY DosBeep(ULONG frequency, ULONG duration);

// The run-time library's thread start. stack may be 0. Returns the thread
// identifier (usable with DosWaitThread), or -1.
int _beginthread(void (*start)(void*), void* stack, unsigned stackSize, void* arg);
void _endthread(void);

// ---- Event semaphores ------------------------------------------------------
// Private semaphores of this process (a name, "\SEM32\...", is refused).

#ifndef ERROR_ALREADY_POSTED
#define ERROR_ALREADY_POSTED 299
#endif
#ifndef ERROR_ALREADY_RESET
#define ERROR_ALREADY_RESET 300
#endif
#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0
#define DC_SEM_SHARED 1

APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState);
APIRET APIENTRY DosCloseEventSem(HEV hev);
// ERROR_ALREADY_POSTED when it was posted already (the post still counts).
APIRET APIENTRY DosPostEventSem(HEV hev);
// Receives the number of posts since the last reset; ERROR_ALREADY_RESET
// when there were none.
APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt);
// Waits until the semaphore is posted, at most ulTimeout ms (or for ever
// with SEM_INDEFINITE_WAIT); ERROR_TIMEOUT when the time passed first.
APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout);

// ---- Queues ----------------------------------------------------------------
// A queue's name begins with "\QUEUES\" and is unique for the user across all
// processes; only the creating process reads it.

#define QUE_FIFO 0
#define QUE_LIFO 1
#define QUE_PRIORITY 2
#define QUE_NOCONVERT_ADDRESS 0
#define QUE_CONVERT_ADDRESS 4

typedef struct _REQUESTDATA {
  PID pid;      // process that wrote the element
  ULONG ulData; // the writer's request code (0 for a session's end)
} REQUESTDATA, *PREQUESTDATA;

APIRET APIENTRY DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName);
// Opens a queue created by this process (a handle to write with).
APIRET APIENTRY DosOpenQueue(PPID ppid, PHQUEUE phq, PCSZ pszName);
// Appends an element. The data is not copied: pbData must stay valid until
// the element has been read.
APIRET APIENTRY DosWriteQueue(HQUEUE hq, ULONG request, ULONG cbData, PVOID pbData,
                              ULONG priority);
// Removes the first element (element code 0). With DCWW_WAIT it blocks until
// one arrives; with DCWW_NOWAIT an empty queue gives ERROR_QUE_EMPTY, and
// hsem, when given, is posted as soon as an element is written.
// Data the system wrote itself (a session's end) stays valid until the next
// read on this queue or its close, and is released by the system.
APIRET APIENTRY DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf,
                             ULONG element, BOOL wait, PBYTE ppriority, HEV hsem);
APIRET APIENTRY DosQueryQueue(HQUEUE hq, PULONG pcbEntries);
APIRET APIENTRY DosPurgeQueue(HQUEUE hq);
// Closing the creator's handle removes the queue and frees its name; a
// reader still waiting is woken with ERROR_QUE_INVALID_HANDLE.
APIRET APIENTRY DosCloseQueue(HQUEUE hq);

// ---- Sessions --------------------------------------------------------------

#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1

#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1

#define SSF_TRACEOPT_NONE 0
#define SSF_TRACEOPT_TRACE 1
#define SSF_TRACEOPT_TRACEALL 2

#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1

#define SSF_TYPE_DEFAULT 0
#define SSF_TYPE_FULLSCREEN 1
#define SSF_TYPE_WINDOWABLEVIO 2
#define SSF_TYPE_PM 3
#define SSF_TYPE_VDM 4
#define SSF_TYPE_GROUP 5
#define SSF_TYPE_DLL 6
#define SSF_TYPE_WINDOWEDVDM 7
#define SSF_TYPE_PDD 8
#define SSF_TYPE_VDD 9

#define SSF_CONTROL_VISIBLE 0x0000
#define SSF_CONTROL_INVISIBLE 0x0001
#define SSF_CONTROL_MAXIMIZE 0x0002
#define SSF_CONTROL_MINIMIZE 0x0004
#define SSF_CONTROL_NOAUTOCLOSE 0x0008
#define SSF_CONTROL_SETPOS 0x8000

// Length of the full block in the system's 32-bit layout.
#define STARTDATA_LENGTH_FULL 60

typedef struct _STARTDATA {
  USHORT Length;       // bytes of the 32-bit layout that are filled in
  USHORT Related;      // SSF_RELATED_*
  USHORT FgBg;         // SSF_FGBG_*
  USHORT TraceOpt;     // SSF_TRACEOPT_*
  PCSZ PgmTitle;
  PCSZ PgmName;        // 0: the command processor
  PCSZ PgmInputs;      // the argument text
  PCSZ TermQ;          // termination queue of this process, or 0
  PCSZ Environment;    // "NAME=value\0...\0\0", DOS settings for a DOS session, or 0
  USHORT InheritOpt;   // SSF_INHERTOPT_*
  USHORT SessionType;  // SSF_TYPE_*
  PCSZ IconFile;
  ULONG PgmHandle;
  USHORT PgmControl;   // SSF_CONTROL_*
  USHORT InitXPos;
  USHORT InitYPos;
  USHORT InitXSize;
  USHORT InitYSize;
  USHORT Reserved;
  PSZ ObjectBuffer;    // receives the name of what failed to load
  ULONG ObjectBuffLen;
} STARTDATA, *PSTARTDATA;

// Starts a program as a new session. The name is looked up like
// DosQueryAppType's (ERROR_FILE_NOT_FOUND, ERROR_BAD_EXE_FORMAT).
// - A DOS program (or SSF_TYPE_VDM / SSF_TYPE_WINDOWEDVDM) runs as a DOS
//   session with Environment as its DOS settings; where DOS sessions are not
//   available the call fails with ERROR_SMG_INVALID_PROGRAM_TYPE.
// - A host program runs with stdin empty, no terminal, none of this
//   process's descriptors, in the current directory, with the drive map in
//   its environment (Environment, when given, replaces the rest of it). The
//   command processor receives PgmInputs exactly; any other host program
//   gets it as words split the way the C run-time library splits them.
// A related child with a TermQ (a queue of this process) writes its end
// there: REQUESTDATA.ulData 0, 4 data bytes holding the session id and the
// result code (two USHORTs). On failure the program name goes into
// ObjectBuffer, cut to ObjectBuffLen.
#define STOP_SESSION_SPECIFIED 0
#define STOP_SESSION_ALL 1
// Ends a related child session that is still running, with every process it
// started (a DOS session: its DOSBox); its end still reaches the termination
// queue. ERROR_SMG_INVALID_SESSION_ID when no such session runs.
APIRET APIENTRY DosStopSession(ULONG scope, ULONG idSession);
APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);

// ---- Application types -----------------------------------------------------

#define FAPPTYP_NOTSPEC 0x0000
#define FAPPTYP_NOTWINDOWCOMPAT 0x0001
#define FAPPTYP_WINDOWCOMPAT 0x0002
#define FAPPTYP_WINDOWAPI 0x0003
#define FAPPTYP_BOUND 0x0008
#define FAPPTYP_DLL 0x0010
#define FAPPTYP_DOS 0x0020
#define FAPPTYP_PHYSDRV 0x0040
#define FAPPTYP_VIRTDRV 0x0080
#define FAPPTYP_PROTDLL 0x0100
#define FAPPTYP_WINDOWSREAL 0x0200
#define FAPPTYP_WINDOWSPROT 0x0400
#define FAPPTYP_32BIT 0x4000
#define FAPPTYP_EXETYPE FAPPTYP_WINDOWAPI

// Reads the executable's header. The name is looked up like a program to
// start (extension optional). A file that is not there gives
// ERROR_FILE_NOT_FOUND, one that is no program ERROR_BAD_EXE_FORMAT; on any
// error *pFlags is left as it was.
APIRET APIENTRY DosQueryAppType(PCSZ pszName, PULONG pFlags);
