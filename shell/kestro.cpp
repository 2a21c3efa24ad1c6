// Cratewise's entry: start-up, the main window, the message loop, shutdown.
#include <cstdio>
#include <cstring>

#include "assertion.h"
#include "client.h"
#include "controls.h"
#include "dialogs.h"
#include "kestro.h"
#include "profile.h"
#include "help.h"
#include "usage.h"
#include "util.h"

#include "os2main.h"  // last: the program entry as OS/2 calls it

// The CHECK macros print this name as the file in their message.
static const char szModule[] = "kestro";

#define MAIN_FRAME_FLAGS 0xC81F  // title bar, system menu, menu, size border, min button,
                                 // task list, icon, accelerator table
#define ID_MAINRESOURCES 1
#define ID_HELPTABLE 1

static HELPINIT hinit;
static CHAR szHelpLibrary[CCHMAXPATH];
static CHAR szProfilePath[CCHMAXPATH];

HWND InitHelp(HAB habHelp, PHELPINIT phinit, ULONG idHelpTable, PCSZ pszTitle, PCSZ pszLibrary) {
  memset(phinit, 0, sizeof(*phinit));
  phinit->cb = sizeof(*phinit);
  phinit->ulReturnCode = 0;
  phinit->pszTutorialName = NULL;
  // A high word of 0xFFFF tells Presentation Manager that the low word is a resource identifier
  // and not an address: identifier 1 becomes 0xFFFF0001.
  phinit->phtHelpTable = (PHELPTABLE)(uintptr_t)(0xFFFF0000UL | idHelpTable);
  phinit->hmodHelpTableModule = 0;
  phinit->hmodAccelActionBarModule = 0;
  phinit->idAccelTable = 0;
  phinit->idActionBar = 0;
  phinit->pszHelpWindowTitle = (PSZ)pszTitle;
  phinit->fShowPanelId = CMIC_HIDE_PANEL_ID;
  phinit->pszHelpLibraryName = (PSZ)pszLibrary;
  return WinCreateHelpInstance(habHelp, phinit);
}

static void ShowError(HWND hwndOwner, PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

// Formats "<program directory>\<name>"; FALSE when it does not fit.
static BOOL BesideProgram(PSZ pszBuffer, size_t cb, PCSZ pszDir, PCSZ pszName) {
  // snprintf returns the length the whole text needs, without the NUL, so a result equal to cb is
  // already one character too long.
  int cch = snprintf(pszBuffer, cb, "%s\\%s", pszDir, pszName);
  return cch >= 0 && (size_t)cch < cb;
}

// Everything is looked for beside the program: "C:\APP\KESTRO.EXE" gives the directory "C:\APP"
// and the profile "C:\APP\Kestro.ini". Runs before anything that uses these paths.
static void LocateFiles(PCSZ pszArgv0) {
  CHAR szDir[CCHMAXPATH];
  snprintf(szDir, sizeof(szDir), "%s", pszArgv0);
  PSZ pszLast = strrchr(szDir, '\\');
  if (pszLast) *pszLast = '\0';
  snprintf(szProgramDir, sizeof(szProgramDir), "%s", szDir);
  BesideProgram(szProfilePath, sizeof(szProfilePath), szDir, "Kestro.ini");
  BesideProgram(szHelpLibrary, sizeof(szHelpLibrary), szDir, "Kestro.hlp");
  BesideProgram(szDosSupport, sizeof(szDosSupport), szDir, "Vornix.exe");
}

// The profile is open only while the two dialogs run, since the settings helpers work through
// hIni. It is closed and zeroed again because InitShell opens it itself on every start. The
// archivers dialog follows only if the settings dialog returned nonzero.
static void RunFirstStart(HWND hwndClient, PMAININFO pInfo) {
  hIni = PrfOpenProfile(hab, szProfilePath);
  CHECK_ERR(hab, hIni);
  if (ShowSettingsDlg(hwndClient, pInfo)) ShowArchiversDlg(hwndClient, pInfo);
  if (hIni) PrfCloseProfile(hIni);
  hIni = NULLHANDLE;
}

static void TakeCommandLineArchive(PMAININFO pInfo, int argc, char* argv[]) {
  memset(pInfo->szArchive, 0, sizeof(pInfo->szArchive));
  if (argc < 2) return;
  // The NUL needs a place too: 255 characters are taken, 256 refused. After a refusal szArchive
  // stays empty from the memset, and start-up goes on without an archive.
  if (strlen(argv[1]) >= sizeof(pInfo->szArchive)) {
    CHAR szText[128];
    snprintf(szText, sizeof(szText),
             "The archive path named on the command line is longer than %d characters.",
             (int)sizeof(pInfo->szArchive) - 1);
    ShowError(HWND_DESKTOP, szText);
    return;
  }
  strcpy(pInfo->szArchive, argv[1]);
  // Only A to Z are lowered; other characters keep their codes.
  for (PSZ p = pInfo->szArchive; *p; p++) {
    if (*p >= 'A' && *p <= 'Z') *p = (CHAR)(*p - 'A' + 'a');
  }
  SetArchiveTitle(pInfo, pInfo->szArchive);
}

static void InitShell(HWND hwndClient, int argc, char* argv[]) {
  PMAININFO pInfo = ClientInfo(hwndClient);
  LocateFiles(argv[0]);

  if (!FileExists(szDosSupport)) ShowError(HWND_DESKTOP, "The DOS support program could not be found.");

  // Must come before the open below, because PrfOpenProfile creates a missing file and a first
  // start could then no longer be recognised.
  if (!FileExists(szProfilePath)) RunFirstStart(hwndClient, pInfo);

  hIni = PrfOpenProfile(hab, szProfilePath);
  CHECK_ERR(hab, hIni);

  // Failure here is not fatal: hwndHelpInstance stays 0, and DisplayHelp then tells the user that
  // help is not available.
  hwndHelpInstance = InitHelp(hab, &hinit, ID_HELPTABLE, szProductName, szHelpLibrary);
  if (hwndHelpInstance) {
    WinAssociateHelpInstance(hwndHelpInstance, pInfo->hWndFrame);
  } else {
    ShowError(HWND_DESKTOP, "Unable to initialize Help!");
  }

  if (pInfo) {
    TakeCommandLineArchive(pInfo, argc, argv);
    ShellReady(pInfo);
  }
}

int main(int argc, char* argv[]) {
  // Comes before WinInitialize, so a question answered here ends the program with code 0 and
  // without a window.
  if (AnswerCommandLineQuestion(argc, argv)) return 0;

  hab = WinInitialize(0);
  CHECK(hab);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  // Started where no Presentation Manager runs (no display): the system has
  // said so, and there is nothing to assert or to continue with.
  if (!hmq && ERRORIDERROR(WinGetLastError(hab)) == PMERR_NOT_IN_A_PM_SESSION) {
    WinTerminate(hab);
    return 1;
  }
  CHECK_ERR(hab, hmq);

  // The classes must exist before the frame is created from them. The extra window bytes hold the
  // pointer to the client's record.
  if (!WinRegisterClass(hab, CLIENT_CLASS, wpClient, CS_CLIPCHILDREN | CS_SIZEREDRAW,
                        sizeof(PVOID)) ||
      !WinRegisterToolbar(hab) || !WinRegisterStatusbar(hab)) {
    return 1;
  }

  ULONG flCreate = MAIN_FRAME_FLAGS;
  HWND hWndClient = NULLHANDLE;
  // Created without WS_VISIBLE: the frame stays hidden through InitShell and its dialogs until
  // WinSetWindowPos shows it.
  HWND hWndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, CLIENT_CLASS, szProductName, 0,
                                      0, ID_MAINRESOURCES, &hWndClient);
  CHECK_ERR(hab, hWndFrame);
  CHECK_ERR(hab, hWndClient);

  InitShell(hWndClient, argc, argv);
  // Fetched while the client window exists. The pointer is still needed after WinDestroyWindow,
  // for the wait and the release at the end.
  PMAININFO pInfo = ClientInfo(hWndClient);

  WinSetWindowPos(hWndFrame, HWND_TOP, 180, 148, 476, 250,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);

  // WinGetMsg returns FALSE for WM_QUIT, which ends the loop.
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);

  // The loop also ends when the system shuts down, which the worker's queue
  // does not hear of: tell the worker to end, if it has not yet.
  if (pInfo) WinPostMsg(pInfo->hWndObject, WM_QUIT, 0, 0);

  if (hwndHelpInstance) WinDestroyHelpInstance(hwndHelpInstance);
  hwndHelpInstance = NULLHANDLE;
  WinDestroyWindow(hWndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);

  // The worker shares the record, so it must have ended before ReleaseClientInfo. An ID of 0 is
  // skipped, as DosWaitThread would take it to mean whichever thread ends next. The call also
  // writes to its argument, hence the local copy.
  if (pInfo && pInfo->tidObject) {
    TID tid = pInfo->tidObject;
    APIRET rc = DosWaitThread(&tid, DCWW_WAIT);
    CHECK(rc == 0);
  }
  ReleaseClientInfo(pInfo);
  if (hIni) PrfCloseProfile(hIni);
  hIni = NULLHANDLE;
  return 0;
}
