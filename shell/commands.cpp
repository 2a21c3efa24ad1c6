// The command table of the main window.
#include "commands.h"

#include <cstdio>
#include <cstring>

#include "actions.h"
#include "arcfunc.h"
#include "client.h"
#include "dialogs.h"
#include "help.h"
#include "kestro.h"
#include "profile.h"
#include "request.h"
#include "util.h"
#include "thread2.h"
#include "viewcmd.h"

typedef struct _CMDENTRY {
  USHORT usId;
  PFNCOMMAND pfn;
} CMDENTRY;

static MRESULT CmdNothing(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return 0;
}

// Close: back to the state with no archive open. An operation already queued
// keeps the copy of the values it was posted with.
static MRESULT CmdClose(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  WinSendMsg(pInfo->hWndList, LM_DELETEALL, 0, 0);
  memset(pInfo->szArchive, 0, sizeof(pInfo->szArchive));
  pInfo->Files = NULL;
  pInfo->fSelection = FALSE;
  pInfo->fCollect = FALSE;
  pInfo->fStorePaths = FALSE;
  pInfo->fMoveFiles = FALSE;
  pInfo->fRestoreDirs = FALSE;
  pInfo->fNewerOnly = FALSE;
  pInfo->fExtractSelected = FALSE;
  pInfo->fDeleteArchive = FALSE;
  pInfo->fDeleteSelected = FALSE;
  WinSetWindowText(pInfo->hWndTitlebar, szProductName);
  return 0;
}

static void CommandError(HWND hwnd, PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, hwnd, pszText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

// New: the name the dialog accepted becomes the archive; it is listed only
// if it exists, else the first Add makes it.
static MRESULT CmdNew(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  if (!ShowNewArchiveDlg(hwnd, pInfo)) return 0;
  CHAR szNew[ARCHIVE_PATH_SIZE];
  snprintf(szNew, sizeof(szNew), "%s", pInfo->szArchive);  // Close empties szArchive
  WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_CLOSE), 0);
  SetArchiveTitle(pInfo, szNew);
  snprintf(pInfo->szArchive, sizeof(pInfo->szArchive), "%s", szNew);
  if (FileExists(pInfo->szArchive)) PostOperation(pInfo, IDM_OPEN);
  return 0;
}

// "OpenDir" becomes the current directory, its drive the current drive, so
// the file dialog starts there whichever drive it is on.
static void EnterOpenDir(void) {
  CHAR szDir[CCHSETTING];
  QuerySettingString(KEY_OPENDIR, "", szDir);
  if (szDir[0] == '\0') return;
  if (szDir[1] == ':') {
    CHAR chDrive = szDir[0];
    if (chDrive >= 'a' && chDrive <= 'z') chDrive = (CHAR)(chDrive - 'a' + 'A');
    if (chDrive >= 'A' && chDrive <= 'Z') DosSetDefaultDisk((ULONG)(chDrive - 'A' + 1));
  }
  DosSetCurrentDir(szDir);
}

static MRESULT CmdOpen(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  EnterOpenDir();
  FILEDLG fild;
  memset(&fild, 0, sizeof(fild));
  fild.cbSize = sizeof(FILEDLG);
  fild.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  fild.pszTitle = (PSZ) "Open an Archive";
  strcpy(fild.szFullFile, "*.*");
  if (!WinFileDlg(HWND_DESKTOP, hwnd, &fild) || fild.lReturn != DID_OK) return 0;
  // The dialog's buffer is longer than the archive's: a longer name is
  // refused whole, never cut into the name of another file.
  if (strlen(fild.szFullFile) >= sizeof(pInfo->szArchive)) {
    CHAR szText[128];
    snprintf(szText, sizeof(szText), "The archive path chosen is longer than %d characters.",
             (int)sizeof(pInfo->szArchive) - 1);
    CommandError(hwnd, szText);
    return 0;
  }
  WinSetWindowText(pInfo->hWndStatusText, "Getting file list...");
  strcpy(pInfo->szArchive, fild.szFullFile);
  if (LOUSHORT(ArchiveType(pInfo->szArchive)) == ARCHIVE_NONE) {
    CHAR szText[ARCHIVE_PATH_SIZE + 64];
    snprintf(szText, sizeof(szText), "%s\nis not a known archive type.", pInfo->szArchive);
    CommandError(hwnd, szText);
    memset(pInfo->szArchive, 0, sizeof(pInfo->szArchive));
    return 0;
  }
  PostOperation(pInfo, IDM_OPEN);
  return 0;
}

static MRESULT CmdSettings(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ShowSettingsDlg(hwnd, ClientInfo(hwnd));
  return 0;
}

static MRESULT CmdArchivers(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ShowArchiversDlg(hwnd, ClientInfo(hwnd));
  return 0;
}

static MRESULT CmdAbout(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ShowAboutDlg(hwnd, 0);
  return 0;
}

static MRESULT CmdExit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  WinSetWindowText(pInfo->hWndStatusText, "Closing");
  WinSendMsg(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

// Stops the archiver that runs for the worker's operation; the worker then
// says so. Nothing happens when no operation runs.
static MRESULT CmdCancel(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  CancelOperation();
  return 0;
}

static MRESULT CmdHelpIntro(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  DisplayHelp(hwndHelpInstance, 1);
  return 0;
}

static const CMDENTRY Commands[] = {
    {IDM_FILE, CmdNothing},
    {IDM_NEW, CmdNew},
    {IDM_OPEN, CmdOpen},
    {IDM_CLOSE, CmdClose},
    {IDM_EXIT, CmdExit},
    {IDM_ACTION, CmdNothing},
    {IDM_ADD, CmdAdd},
    {IDM_DELETE, CmdDelete},
    {IDM_VIEW, CmdView},
    {IDM_EXTRACT, CmdExtract},
    {IDM_MAKEEXE, CmdMakeExe},
    {IDM_CANCEL, CmdCancel},
    {IDM_OPTIONS, CmdNothing},
    {IDM_SETTINGS, CmdSettings},
    {IDM_ARCHIVERS, CmdArchivers},
    {IDM_HELPMENU, CmdNothing},
    {IDM_HELPINTRO, CmdHelpIntro},
    {IDM_ABOUT, CmdAbout},
    {0, NULL},
};

MRESULT DispatchCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  USHORT usId = SHORT1FROMMP(mp1);
  for (const CMDENTRY* p = Commands; p->usId != 0; p++) {
    if (p->usId == usId) return p->pfn(hwnd, msg, mp1, mp2);
  }
  return 0;
}
