// The viewer window: its record, message and command tables, the loading
// of the extracted file on the first WM_SHOW, the layout and Copy.
#include "viewer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assertion.h"
#include "controls.h"
#include "kestro.h"

static const char szModule[] = "viewer";

// Listings and DOS text line up only in a font whose characters are all
// equally wide.
static const char szTextFont[] = "10.System Monospaced";

typedef MRESULT (*PFNHANDLER)(HWND, ULONG, MPARAM, MPARAM);
// One row of the window's message table. The search in wpViewer stops at a row whose msg is 0, so
// such a row must close the table.
typedef struct _MSGENTRY {
  ULONG msg;
  PFNHANDLER pfn;
} MSGENTRY;

// The same for menu commands: ViewerCommand stops at usId 0, so no real command may have that
// number.
typedef struct _CMDENTRY {
  USHORT usId;
  PFNHANDLER pfn;
} CMDENTRY;

// Status bar text for a menu item; a usId of 0 ends the list for ViewerMenuSelect.
typedef struct _HELPLINE {
  USHORT usId;
  PCSZ pszText;
} HELPLINE;

static const HELPLINE ViewerHelpLines[] = {
    {IDM_VIEWERMENU, "Viewer menu"},
    {IDM_COPY, "Copy selected text to the clipboard"},
    {IDM_SEARCH, "Search for text"},
    {IDM_AGAIN, "Repeat last search operation"},
    {IDM_VIEWEREXIT, "Close the viewer"},
    {0, ""},
};

typedef struct _TOOLBUTTON {
  ULONG ulCommand;
  LONG x;
  ULONG idBitmap;
} TOOLBUTTON;

// The buttons are 22 wide, so x leaves a gap of 7 between groups and 2 within one: Copy ends at 27
// and Search starts at 34, Search ends at 56 and Again starts at 58.
static const TOOLBUTTON ViewerToolbar[] = {
    {IDM_COPY, 5, 13},
    {IDM_SEARCH, 34, 14},
    {IDM_AGAIN, 58, 15},
    {IDM_VIEWEREXIT, 87, 16},
};

// The menu, icon and accelerator flags make WinCreateStdWindow load these from the resources under
// ID_VIEWERRESOURCES, so all three must exist there.
#define VIEWER_FRAME_FLAGS                                                                  \
  (FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | \
   FCF_TASKLIST | FCF_ICON | FCF_ACCELTABLE)

// NULL until ViewerCreate has stored the record and again once ViewerDestroy has run, so handlers
// test the result before they use it.
PVIEWER ViewerInfo(HWND hwndClient) {
  return (PVIEWER)WinQueryWindowPtr(hwndClient, QWL_USER);
}

// Gives the frame window, or NULLHANDLE on failure. A path of exactly VIEWER_FILE_SIZE characters
// is refused as well, because szFile also needs room for the closing zero.
HWND OpenViewer(HWND hwndOwner, PCSZ pszFile) {
  // A path cut to fit would name another file.
  if (!pszFile || strlen(pszFile) >= VIEWER_FILE_SIZE) return NULLHANDLE;
  if (!WinRegisterClass(hab, VIEWER_CLASS, wpViewer, CS_CLIPCHILDREN | CS_SIZEREDRAW, 4)) {
    return NULLHANDLE;
  }
  ULONG flCreate = VIEWER_FRAME_FLAGS;
  HWND hWndClient = NULLHANDLE;
  HWND hWndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, VIEWER_CLASS, "Viewer", 0, 0,
                                      ID_VIEWERRESOURCES, &hWndClient);
  CHECK_ERR(hab, hWndFrame);
  CHECK_ERR(hab, hWndClient);
  // WM_CREATE has been handled by the time WinCreateStdWindow returns, so the record is already
  // there to take the path.
  PVIEWER pWin = hWndClient ? ViewerInfo(hWndClient) : NULL;
  if (!hWndFrame || !hWndClient || !pWin) return NULLHANDLE;
  // Before the window is shown: showing it loads the file.
  strcpy(pWin->szFile, pszFile);
  WinSetWindowPos(hWndFrame, HWND_TOP, 100, 75, 600, 400,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  return hWndFrame;
}

// --- creation, painting, closing -------------------------------------------

static MRESULT ViewerCreate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The zeroed memory matters: null bar handles tell ViewerShow to create the bars, and an empty
  // szAgain makes ViewerAgain beep instead of searching.
  PVIEWER pWin = (PVIEWER)calloc(1, sizeof(VIEWER));
  CHECK_ERR(hab, pWin);
  if (!pWin) return MRFROMLONG(TRUE);  // the window cannot go on without it
  WinSetWindowPtr(hwnd, QWL_USER, pWin);

  pWin->hab = hab;
  pWin->hWndClient = hwnd;
  pWin->hWndFrame = WinQueryWindow(hwnd, QW_PARENT);
  pWin->hWndTitlebar = WinWindowFromID(pWin->hWndFrame, FID_TITLEBAR);
  pWin->hWndMenu = WinWindowFromID(pWin->hWndFrame, FID_MENU);
  pWin->fLoadPending = TRUE;

  // Created with no size; ViewerSize gives it its place.
  pWin->hWndMle = WinCreateWindow(hwnd, WC_MLE, "",
                                  WS_VISIBLE | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL, 0, 0, 0,
                                  0, hwnd, HWND_TOP, ID_VIEWERMLE, NULL, NULL);
  WinSendMsg(pWin->hWndMle, MLM_SETREADONLY, MPFROMSHORT(TRUE), 0);
  // The length counts the closing zero: 20 characters make 21 bytes.
  WinSetPresParam(pWin->hWndMle, PP_FONTNAMESIZE, sizeof(szTextFont), (PVOID)szTextFont);
  return 0;
}

// Fills only the background. CS_CLIPCHILDREN keeps the fill off the text window and the bars,
// which paint themselves.
static MRESULT ViewerPaint(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  RECTL rcl;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
  WinFillRect(hps, &rcl, SYSCLR_WINDOW);
  WinEndPaint(hps);
  return 0;
}

static MRESULT ViewerEraseBackground(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return MRFROMLONG(TRUE);
}

// Stands in the tables for messages and commands that need no action; being found there keeps a
// message from WinDefWindowProc.
static MRESULT ViewerNothing(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return 0;
}

// The record goes with its window: a viewer once closed is never used again.
static MRESULT ViewerDestroy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  // Cleared before the record is freed, so a message that still arrives finds NULL through
  // ViewerInfo and not a dangling pointer.
  WinSetWindowPtr(hwnd, QWL_USER, NULL);
  free(pWin);
  return 0;
}

// The default would post WM_QUIT and end the whole program.
static MRESULT ViewerClose(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  // Destroying the frame destroys the client too, and ViewerDestroy frees pWin during this call;
  // pWin must not be touched after it.
  if (pWin) WinDestroyWindow(pWin->hWndFrame);
  return 0;
}

// --- showing: the bars and the file ----------------------------------------

static void CreateViewerToolbar(HWND hwnd, PVIEWER pWin) {
  RECTL rcl;
  WinQueryWindowRect(hwnd, &rcl);
  LONG cyTitlebar = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  LONG cyMenu = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  // Window coordinates start at the bottom, so the bar's lower edge lies 32 below the top. With a
  // client 350 high and title bar and menu equally high, y is 318.
  LONG y = (LONG)(USHORT)(rcl.yTop + cyTitlebar - cyMenu) - 32;
  pWin->hWndToolbar = CreateToolbar(hwnd, ID_VIEWERTOOLBAR, rcl.xLeft, y, 0, 32, SYSCLR_MENU);
  for (const TOOLBUTTON& button : ViewerToolbar) {
    Toolbar_AddItem(0, pWin->hWndToolbar, "Button", button.ulCommand, button.x, 5, 22, 22,
                    button.idBitmap, button.idBitmap, TRUE, TRUE);
  }
}

static void CreateViewerStatusbar(HWND hwnd, PVIEWER pWin) {
  pWin->hWndStatusbar = CreateStatusbar(hwnd, ID_VIEWERSTATUSBAR, 0, 0, 0, 24, SYSCLR_MENU);
  // The text item is kept because ViewerMenuSelect and ViewerExit write to it.
  pWin->hWndStatusText = Statusbar_AddItem(pWin->hWndStatusbar, 2, 2, 50, 19, "", "8.Helv");
}

// Reads the whole file into a new buffer with a zero after its bytes; NULL
// when there is no memory for it (the file is then left as it is).
static PSZ ReadWholeFile(std::FILE* pFile) {
  long cb = 0;
  if (std::fseek(pFile, 0, SEEK_END) == 0) cb = std::ftell(pFile);
  if (cb < 0) cb = 0;
  std::rewind(pFile);
  // The extra byte holds the closing zero, so even an empty file gets a valid, empty string.
  PSZ s = (PSZ)malloc((size_t)cb + 1);
  CHECK(s);
  if (!s) return NULL;
  size_t cbRead = std::fread(s, 1, (size_t)cb, pFile);
  // Placed after the bytes that were read, not after cb, so no unset memory becomes part of the
  // text.
  s[cbRead] = '\0';
  return s;
}

// Each early return comes before the file is removed and leaves fLoadPending set, so the file
// stays on disk and the next WM_SHOW tries again.
static void LoadFile(PVIEWER pWin) {
  WinSetWindowText(pWin->hWndTitlebar, pWin->szFile);
  // Read and write: a file the system keeps read-only is not taken.
  std::FILE* pFile = crt_fopen(pWin->szFile, "r+b");
  if (!pFile) return;
  PSZ s = ReadWholeFile(pFile);
  std::fclose(pFile);
  if (!s) return;
  crt_remove(pWin->szFile);  // the viewer now holds the only copy of the text
  WinSendMsg(pWin->hWndMle, MLM_INSERT, MPFROMP(s), 0);
  // Puts the cursor at the start; searches run forward from it, so the first one covers the whole
  // text.
  WinSendMsg(pWin->hWndMle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
  free(s);
  pWin->fLoadPending = FALSE;
}

// WM_SHOW can come more than once. Each step tests whether its work is already done, so the bars
// are created and the text inserted a single time.
static MRESULT ViewerShow(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  if (!pWin) return 0;
  if (!pWin->hWndToolbar) CreateViewerToolbar(hwnd, pWin);
  if (!pWin->hWndStatusbar) CreateViewerStatusbar(hwnd, pWin);
  if (pWin->fLoadPending) LoadFile(pWin);
  return 0;
}

// --- layout and menu help --------------------------------------------------

static MRESULT ViewerSize(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  if (!pWin) return 0;
  // There is no toolbar before the first WM_SHOW. It is passed the new size in the form in which
  // WM_SIZE brought it.
  if (pWin->hWndToolbar) WinSendMsg(pWin->hWndToolbar, WM_USER, mp2, 0);
  LONG cx = SHORT1FROMMP(mp2), cy = SHORT2FROMMP(mp2);
  // The 56 is the status bar's 24 plus the toolbar's 32. In a client 350 high the text starts at
  // 24 and is 294 high, so it ends at 318, where the toolbar begins.
  WinSetWindowPos(pWin->hWndMle, HWND_TOP, 0, 24, cx, cy - 56, SWP_MOVE | SWP_SIZE);
  WinSetFocus(HWND_DESKTOP, pWin->hWndMle);
  return 0;
}

static MRESULT ViewerMenuSelect(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  USHORT usItem = SHORT1FROMMP(mp1);
  // An item without a help line clears the text of the item before it.
  PCSZ pszText = "";
  for (const HELPLINE* p = ViewerHelpLines; p->usId != 0; p++) {
    if (p->usId == usItem) {
      pszText = p->pszText;
      break;
    }
  }
  if (pWin) WinSetWindowText(pWin->hWndStatusText, pszText);
  // TRUE lets the menu carry on and post the chosen command; FALSE would hold it back.
  return MRFROMLONG(TRUE);
}

// --- commands --------------------------------------------------------------

// With nothing selected the whole text is copied; afterwards nothing is
// selected and the cursor is at the start.
static MRESULT ViewerCopy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  if (!pWin) return 0;
  HWND hWndMle = pWin->hWndMle;
  LONG lMin = LONGFROMMR(WinSendMsg(hWndMle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL), 0));
  LONG lMax = LONGFROMMR(WinSendMsg(hWndMle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), 0));
  // Equal ends mean that nothing is selected, and MLM_COPY takes only the selection. A text of
  // 1200 characters is therefore selected from 0 to 1200 first.
  if (lMin == lMax) {
    LONG cch = LONGFROMMR(WinSendMsg(hWndMle, MLM_QUERYTEXTLENGTH, 0, 0));
    WinSendMsg(hWndMle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(cch));
  }
  WinSendMsg(hWndMle, MLM_COPY, 0, 0);
  WinSendMsg(hWndMle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
  return 0;
}

static MRESULT ViewerExit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PVIEWER pWin = ViewerInfo(hwnd);
  // Has to come before WM_CLOSE: WinSendMsg returns only after the window is destroyed and the
  // record freed.
  if (pWin) WinSetWindowText(pWin->hWndStatusText, "Closing viewer...");
  WinSendMsg(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

static const CMDENTRY ViewerCommands[] = {
    {IDM_VIEWERMENU, ViewerNothing},
    {IDM_COPY, ViewerCopy},
    {IDM_SEARCH, ViewerSearch},
    {IDM_AGAIN, ViewerAgain},
    {IDM_VIEWEREXIT, ViewerExit},
    {0, NULL},
};

// The handler gets the message unchanged, so it can read mp1 and mp2 itself. A command that is not
// in the table is ignored.
static MRESULT ViewerCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  USHORT usId = SHORT1FROMMP(mp1);
  for (const CMDENTRY* p = ViewerCommands; p->usId != 0; p++) {
    if (p->usId == usId) return p->pfn(hwnd, msg, mp1, mp2);
  }
  return 0;
}

// A message listed here does not reach the default procedure, so its handler alone decides the
// result. Adding a row therefore replaces the default behaviour for that message.
static const MSGENTRY ViewerMessages[] = {
    {WM_CREATE, ViewerCreate},
    {WM_PAINT, ViewerPaint},
    {WM_ERASEBACKGROUND, ViewerEraseBackground},
    {WM_COMMAND, ViewerCommand},
    {WM_CHAR, ViewerNothing},
    {WM_MOVE, ViewerNothing},
    {WM_CLOSE, ViewerClose},
    {WM_DESTROY, ViewerDestroy},
    {WM_SHOW, ViewerShow},
    {WM_SIZE, ViewerSize},
    {WM_CONTROL, ViewerNothing},
    {WM_MENUSELECT, ViewerMenuSelect},
    {0, NULL},
};

// Messages without a row, WM_NULL with its number 0 among them, go to the default procedure.
MRESULT EXPENTRY wpViewer(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  for (const MSGENTRY* p = ViewerMessages; p->msg != 0; p++) {
    if (p->msg == msg) return p->pfn(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
