// The main window's client: message table, layout, menu help lines and the
// worker's results.
#include "client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assertion.h"
#include "commands.h"
#include "controls.h"
#include "drag.h"
#include "kestro.h"
#include "launch.h"
#include "loadlist.h"
#include "profile.h"
#include "request.h"
#include "util.h"
#include "worker.h"

// Runs the main window: wpClient looks each message up in a table and hands it to a handler, which
// finds the shared MAININFO record through the window's QWL_USER slot. ClientCreate allocates that
// record and starts the worker thread on it. Commands reach the worker through PostOperation, and
// its results come back as UM_OPERATIONDONE, where ClientOperationDone updates title, list and
// status and enables the window again. An archive named at start-up is opened once both the worker
// and the shell have reported ready. The record is freed by ReleaseClientInfo, not with the
// window.
static const char szModule[] = "kestro";

typedef MRESULT (*PFNHANDLER)(HWND, ULONG, MPARAM, MPARAM);
typedef struct _MSGENTRY {
  ULONG msg;
  PFNHANDLER pfn;
} MSGENTRY;

typedef struct _HELPLINE {
  USHORT usId;
  PCSZ pszText;
} HELPLINE;

// The row with id 0 ends the table: ClientMenuSelect has no count and stops there, so it must stay
// last.
static const HELPLINE MenuHelpLines[] = {
    {IDM_FILE, "File operations"},
    {IDM_NEW, "Create a new archive"},
    {IDM_OPEN, "Open an archive file"},
    {IDM_CLOSE, "Close the current file"},
    {IDM_EXIT, "Exit Cratewise"},
    {IDM_ACTION, "Action menu"},
    {IDM_ADD, "Add files to an archive"},
    {IDM_DELETE, "Delete files from an archive"},
    {IDM_VIEW, "View the selected file or files"},
    {IDM_EXTRACT, "Extract files from the archive"},
    {IDM_MAKEEXE, "Create an .EXE file"},
    {IDM_CANCEL, "Stop the running operation"},
    {IDM_OPTIONS, "Program options"},
    {IDM_SETTINGS, "View/change program settings"},
    {IDM_ARCHIVERS, "Select archive programs"},
    {IDM_HELPMENU, "Help menu"},
    {IDM_HELPINTRO, "View help on Cratewise"},
    {IDM_ABOUT, "Product information"},
    {0, ""},
};

typedef struct _TOOLBUTTON {
  ULONG ulCommand;
  LONG x;
  ULONG idBitmap;
} TOOLBUTTON;

// Buttons are 22 wide and stand 24 apart within a group, which leaves a gap of 2. A step of 34, as
// from 87 to 121, sets off the next group.
static const TOOLBUTTON MainToolbar[] = {
    {IDM_HELPINTRO, 5, 998}, {IDM_NEW, 39, 1},     {IDM_OPEN, 63, 2},
    {IDM_CLOSE, 87, 3},      {IDM_ADD, 121, 5},    {IDM_DELETE, 145, 6},
    {IDM_VIEW, 169, 7},      {IDM_EXTRACT, 193, 8}, {IDM_EXIT, 227, 4},
};

// The command-line archive waits for both the worker and the shell.
static BOOL fWorkerReady;
static BOOL fShellReady;

// Null once ClientDestroy has cleared the slot, so handlers for messages that can still arrive
// then test the result.
PMAININFO ClientInfo(HWND hwndClient) {
  return (PMAININFO)WinQueryWindowPtr(hwndClient, QWL_USER);
}

static void SetStatus(PMAININFO pInfo, PCSZ pszText) {
  WinSetWindowText(pInfo->hWndStatusText, pszText);
}

// Works in place and changes only A to Z; every other byte, accented letters included, stays as it
// is.
static void LowerCase(PSZ psz) {
  for (; *psz; psz++) {
    if (*psz >= 'A' && *psz <= 'Z') *psz = (CHAR)(*psz - 'A' + 'a');
  }
}

void SetArchiveTitle(PMAININFO pInfo, PCSZ pszPath) {
  CHAR szTitle[ARCHIVE_PATH_SIZE + 32];
  snprintf(szTitle, sizeof(szTitle), "%s [%s]", szProductName, pszPath);
  WinSetWindowText(pInfo->hWndTitlebar, szTitle);
}

// Called from both sides of the start-up, by ShellReady and by the OPERATION_READY result. The
// first caller finds the other flag still unset and returns; the second one posts the open,
// whichever order they come in.
static void OpenCommandLineArchive(PMAININFO pInfo) {
  if (!fWorkerReady || !fShellReady || pInfo->szArchive[0] == '\0') return;
  fShellReady = FALSE;  // only once
  DosSleep(100);
  CHAR szStatus[ARCHIVE_PATH_SIZE + 16];
  snprintf(szStatus, sizeof(szStatus), "Opening %s...", pInfo->szArchive);
  SetStatus(pInfo, szStatus);
  PostOperation(pInfo, IDM_OPEN);
}

void ShellReady(PMAININFO pInfo) {
  fShellReady = TRUE;
  OpenCommandLineArchive(pInfo);
}

// --- creation, painting, showing, closing ----------------------------------

static MRESULT ClientCreate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  fWorkerReady = fShellReady = FALSE;
  PMAININFO pInfo = (PMAININFO)calloc(1, sizeof(MAININFO));
  CHECK_ERR(hab, pInfo);
  if (!pInfo) return MRFROMLONG(TRUE);  // creation cannot go on without it
  // Stored before the list box is created, because messages that the creation sends to this window
  // look the record up here.
  WinSetWindowPtr(hwnd, QWL_USER, pInfo);

  pInfo->hab = hab;
  pInfo->hWndClient = hwnd;
  pInfo->hWndFrame = WinQueryWindow(hwnd, QW_PARENT);
  pInfo->hWndTitlebar = WinWindowFromID(pInfo->hWndFrame, FID_TITLEBAR);
  pInfo->hWndMenu = WinWindowFromID(pInfo->hWndFrame, FID_MENU);

  // The worker shares this record and may read it as soon as it starts, so the handles above are
  // filled in first. The toolbar and status bar do not exist yet; ClientShow makes them.
  int tid = _beginthread(ObjectThread, NULL, WORKER_STACK_SIZE, pInfo);
  // _beginthread reports failure as -1, which would pass the check below as a nonzero value; 0
  // makes the check fail.
  pInfo->tidObject = tid == -1 ? 0 : (TID)tid;
  CHECK_ERR(hab, pInfo->tidObject);

  // Created with no size: ClientSize gives the list its place.
  pInfo->hWndList = WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL, 0, 0, 0,
                                    0, hwnd, HWND_TOP, ID_FILELIST, NULL, NULL);
  pInfo->pfnListProc = WinSubclassWindow(pInfo->hWndList, wpList);
  static const char szListFont[] = "10.Helv";
  // The length includes the closing null: 7 characters make 8 bytes.
  WinSetPresParam(pInfo->hWndList, PP_FONTNAMESIZE, sizeof(szListFont), (PVOID)szListFont);
  return 0;
}

static MRESULT ClientPaint(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  RECTL rcl;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
  WinFillRect(hps, &rcl, SYSCLR_WINDOW);
  WinEndPaint(hps);
  return 0;
}

static MRESULT ClientEraseBackground(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return MRFROMLONG(TRUE);
}

static void CreateMainToolbar(HWND hwnd, PMAININFO pInfo) {
  RECTL rcl;
  WinQueryWindowRect(hwnd, &rcl);
  LONG cyTitlebar = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  LONG cyMenu = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  // Puts the 32 high toolbar under the top edge, y counting from the bottom. With a client top of
  // 400 and title bar and menu equally high, y is 400 - 32 = 368.
  LONG y = (LONG)(USHORT)(rcl.yTop + cyTitlebar - cyMenu) - 32;
  pInfo->hWndToolbar = CreateToolbar(hwnd, ID_TOOLBAR, rcl.xLeft, y, 0, 32, SYSCLR_MENU);
  for (const TOOLBUTTON& button : MainToolbar) {
    Toolbar_AddItem(0, pInfo->hWndToolbar, "Button", button.ulCommand, button.x, 5, 22, 22,
                    button.idBitmap, button.idBitmap, TRUE, TRUE);
  }
}

static MRESULT ClientShow(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  if (!pInfo) return 0;
  // WM_SHOW can come more than once; the handles, zero from calloc, make sure each bar is created
  // a single time.
  if (!pInfo->hWndToolbar) CreateMainToolbar(hwnd, pInfo);
  if (!pInfo->hWndStatusbar) {
    pInfo->hWndStatusbar = CreateStatusbar(hwnd, ID_STATUSBAR, 0, 0, 0, 25, SYSCLR_MENU);
    pInfo->hWndStatusText = Statusbar_AddItem(pInfo->hWndStatusbar, 2, 2, 50, 20, "", "8.Helv");
    // The worker may have reported ready while a start-up box was up, before
    // there was a status pane to say so.
    if (fWorkerReady) SetStatus(pInfo, "Ready");
  }
  return 0;
}

// The profile stays open until the worker has ended (see main): requests
// queued before this one still read the archivers the settings name.
static MRESULT ClientClose(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  // Only the worker is told to quit, and nothing here destroys the window. Returning 0 also keeps
  // WM_CLOSE from the default procedure, which would post WM_QUIT to this thread's own queue.
  if (pInfo) WinPostMsg(pInfo->hWndObject, WM_QUIT, 0, 0);
  return 0;
}

// Ends a message here so that WinDefWindowProc does not see it; it would pass a WM_CHAR on to the
// owner, for example.
static MRESULT ClientNothing(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return 0;
}

// The record outlives the window: the worker may still be reading it.
static MRESULT ClientDestroy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinSetWindowPtr(hwnd, QWL_USER, NULL);
  return 0;
}

// Call it only after the worker has ended, since both threads use the record. The file list goes
// first because its pointer is lost with the record.
void ReleaseClientInfo(PMAININFO pInfo) {
  if (!pInfo) return;
  ReleaseFileList(pInfo->Files);
  free(pInfo);
}

// --- layout, list notifications, menu help ---------------------------------

static MRESULT ClientSize(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  if (!pInfo) return 0;
  // A size message can arrive before the first WM_SHOW, when there is no toolbar yet.
  if (pInfo->hWndToolbar) WinSendMsg(pInfo->hWndToolbar, WM_USER, mp2, 0);
  LONG cx = SHORT1FROMMP(mp2), cy = SHORT2FROMMP(mp2);
  // The list leaves 26 below for the 25 high status bar and 32 above for the toolbar, together 58.
  // For cy = 400 it runs from 26 to 26 + 342 = 368, where the toolbar begins.
  WinSetWindowPos(pInfo->hWndList, HWND_TOP, 0, 26, cx - 1, cy - 58, SWP_MOVE | SWP_SIZE);
  WinSetFocus(HWND_DESKTOP, pInfo->hWndList);
  return 0;
}

static MRESULT ClientControl(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A double-click or Enter on an entry goes through WM_COMMAND, so it takes the same path as the
  // View menu item.
  if (SHORT1FROMMP(mp1) == ID_FILELIST && SHORT2FROMMP(mp1) == LN_ENTER) {
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_VIEW), 0);
  }
  return 0;
}

static MRESULT ClientMenuSelect(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  USHORT usItem = SHORT1FROMMP(mp1);
  PCSZ pszText = "";
  // An item without a row ends at the id 0 row and leaves the text empty, which clears the
  // previous help line from the status bar.
  for (const HELPLINE* p = MenuHelpLines;; p++) {
    if (p->usId == usItem) {
      pszText = p->pszText;
      break;
    }
    if (p->usId == 0) break;
  }
  if (pInfo) SetStatus(pInfo, pszText);
  return MRFROMLONG(TRUE);
}

// --- enabling and the worker's results -------------------------------------

static void EnableUI(PMAININFO pInfo, BOOL fEnable) {
  WinEnableWindow(pInfo->hWndClient, fEnable);
  WinEnableWindow(pInfo->hWndMenu, fEnable);
  WinEnableWindow(pInfo->hWndToolbar, fEnable);
}

static MRESULT ClientEnableUI(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  // Serves both UM_ENABLEUI and UM_DISABLEUI; the message itself tells which one is wanted.
  if (pInfo) EnableUI(pInfo, msg == UM_ENABLEUI);
  return 0;
}

// The desktop shadow of the extraction directory. Texts that do not fit
// their buffers are refused rather than cut.
static void CreateExtractFolder(HWND hwnd, PMAININFO pInfo) {
  CHAR szTitle[100], szSetup[100];
  int cchTitle = snprintf(szTitle, sizeof(szTitle), "Contents of %s", pInfo->szArchive);
  int cchSetup = snprintf(szSetup, sizeof(szSetup), "SHADOWID=%s;OPEN=DEFAULT", pInfo->szExtractDir);
  // snprintf returns the length the whole text needs without its null, so 100 or more means it was
  // cut. "Contents of " takes 12 characters, which leaves at most 87 for the archive path; the
  // setup string leaves 77 for the directory.
  BOOL fFits = cchTitle >= 0 && cchTitle < (int)sizeof(szTitle) && cchSetup >= 0 &&
               cchSetup < (int)sizeof(szSetup);
  if (!fFits || !WinCreateObject("WPShadow", szTitle, szSetup, "<WP_DESKTOP>", CO_UPDATEIFEXISTS)) {
    WinMessageBox(HWND_DESKTOP, hwnd, "Unable to create folder.", "Error", 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
  }
}

// Has the worker read the changed archive again; the list is loaded only when that IDM_OPEN result
// comes back.
static void RelistLater(PMAININFO pInfo) {
  SetStatus(pInfo, "Ready");
  DosSleep(100);
  PostOperation(pInfo, IDM_OPEN);
}

// Whether a result for pszArchive (as the worker's type test left it) is
// for the archive open now: not when it was closed or another one opened
// while the operation ran.
static BOOL SameIgnoringCase(PCSZ psz1, PCSZ psz2) {
  for (; *psz1 && *psz2; psz1++, psz2++) {
    CHAR ch1 = (*psz1 >= 'A' && *psz1 <= 'Z') ? (CHAR)(*psz1 - 'A' + 'a') : *psz1;
    CHAR ch2 = (*psz2 >= 'A' && *psz2 <= 'Z') ? (CHAR)(*psz2 - 'A' + 'a') : *psz2;
    if (ch1 != ch2) return FALSE;
  }
  // The loop also stops at the end of the shorter text, so they are equal only if both have ended:
  // "a.zi" against "a.zip" leaves 0 against 'p' and gives FALSE.
  return *psz1 == *psz2;
}

static BOOL IsOpenArchive(PMAININFO pInfo, PCSZ pszArchive) {
  CHAR szOpen[ARCHIVE_PATH_SIZE];
  // Blanks are trimmed from a copy, so the record keeps its path as it was. The test for an empty
  // path makes a closed archive match nothing, not even an empty name.
  snprintf(szOpen, sizeof(szOpen), "%s", pInfo->szArchive);
  TrimBlanks(szOpen);
  return szOpen[0] != '\0' && SameIgnoringCase(szOpen, pszArchive);
}

// A late result changes nothing the user sees but the status; the files it
// left are removed as a loaded list's are.
static void DropLateResult(PMAININFO pInfo) {
  crt_remove(LIST_FILE);
  crt_remove(CAPTURE_FILE);
  SetStatus(pInfo, "Ready");
}

// These results lead to a reload of the list or, for a deleted archive, to closing it. Extract and
// Make EXE do neither, so their results are accepted even when another archive is open by now.
static BOOL ChangesTheList(USHORT usCode) {
  return usCode == IDM_OPEN || usCode == IDM_ADD || usCode == IDM_DELETE;
}

static MRESULT ClientOperationDone(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  PSZ pszArchive = (PSZ)PVOIDFROMMP(mp2);  // the worker's, which waits meanwhile; none from start-up
  if (!pInfo) return 0;
  USHORT usCode = SHORT1FROMMP(mp1);
  // Must run before pszArchive is copied into szArchive below; after the copy, a late IDM_OPEN
  // result would match itself and replace the archive the user has opened since.
  if (pszArchive && ChangesTheList(usCode) && !IsOpenArchive(pInfo, pszArchive)) {
    DropLateResult(pInfo);
    // This early return has to enable the window just as the normal end does, or it would stay
    // disabled.
    WinSendMsg(hwnd, UM_ENABLEUI, 0, 0);
    return 0;
  }
  // The title shows the archive as the type test left it.
  if (pszArchive && usCode == IDM_OPEN)
    snprintf(pInfo->szArchive, sizeof(pInfo->szArchive), "%s", pszArchive);
  switch (usCode) {
    case OPERATION_READY:
      SetStatus(pInfo, "Ready");
      // Set before the call, which tests the flag.
      fWorkerReady = TRUE;
      OpenCommandLineArchive(pInfo);
      break;
    case IDM_OPEN:
      SetStatus(pInfo, "Ready");
      LowerCase(pInfo->szArchive);
      SetArchiveTitle(pInfo, pInfo->szArchive);
      LoadFileList(pInfo->hWndList);
      break;
    case IDM_ADD:
      RelistLater(pInfo);
      break;
    case IDM_DELETE:
      SetStatus(pInfo, "Ready");
      DosSleep(100);
      // CmdDelete set this flag and removed the file before the worker ran, so there is no archive
      // left to list. The close is sent, not posted, and has therefore run before the flag is
      // cleared.
      if (pInfo->fDeleteArchive) {
        WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_CLOSE), 0);
        pInfo->fDeleteArchive = FALSE;
      } else {
        PostOperation(pInfo, IDM_OPEN);
      }
      break;
    case IDM_EXTRACT:
      if (QuerySettingInt(KEY_CREATEFOLDER, 1)) CreateExtractFolder(hwnd, pInfo);
      SetStatus(pInfo, "Ready");
      break;
    case IDM_MAKEEXE:
      SetStatus(pInfo, "Ready");
      break;
  }
  // Reached for every code that leaves the switch, also one that has no case.
  WinSendMsg(hwnd, UM_ENABLEUI, 0, 0);
  return 0;
}

// The first row that matches wins and the row with message 0 ends the search, so new handlers go
// above it.
static const MSGENTRY ClientMessages[] = {
    {WM_CREATE, ClientCreate},
    {WM_PAINT, ClientPaint},
    {WM_ERASEBACKGROUND, ClientEraseBackground},
    {WM_COMMAND, DispatchCommand},
    {WM_CHAR, ClientNothing},
    {WM_MOVE, ClientNothing},
    {WM_CLOSE, ClientClose},
    {WM_DESTROY, ClientDestroy},
    {WM_SHOW, ClientShow},
    {WM_SIZE, ClientSize},
    {WM_CONTROL, ClientControl},
    {WM_MENUSELECT, ClientMenuSelect},
    {DM_DRAGOVER, DragOverClient},
    {DM_DRAGLEAVE, DragLeaveClient},
    {DM_DROP, DropOnClient},
    {UM_STARTDRAG, StartDrag},
    {UM_ENABLEUI, ClientEnableUI},
    {UM_DISABLEUI, ClientEnableUI},
    {UM_OPERATIONDONE, ClientOperationDone},
    {0, NULL},
};

// A listed message never reaches WinDefWindowProc from here: the handler's result is final, so a
// handler must itself do any default work it needs.
MRESULT EXPENTRY wpClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  for (const MSGENTRY* p = ClientMessages; p->msg != 0; p++) {
    if (p->msg == msg) return p->pfn(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
