// The New archive dialog: asks for the full path of an archive that may not
// exist yet. Only the name is judged, by its extension; the disk is not
// looked at.
#include <cstdio>
#include <cstring>

#include "arcfunc.h"
#include "dialogs.h"
#include "dlgids.h"
#include "dlgproc.h"

// Takes one typed name through two checks, not empty and a type that ArchiveType knows, and copies
// it to the caller's record when both pass. A failed check shows a box and answers 0, so the
// dialog stays open and szArchive keeps its earlier value.
#define IDE_NEWNAME 9
#define HELP_NEWARCHIVE 100

static MRESULT NewArchiveInit(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The OK handler finds the record through this pointer, so it must be stored before any command
  // arrives.
  StoreCreateParam(hwndDlg, mp2);
  return 0;
}

static MRESULT NewArchiveHelp(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DlgShowHelp(HELP_NEWARCHIVE);
}

static MRESULT NewArchiveOk(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pi = DialogInfo(hwndDlg);
  CHAR szName[ARCHIVE_PATH_SIZE];
  WinQueryDlgItemText(hwndDlg, IDE_NEWNAME, sizeof(szName), szName);
  if (szName[0] == '\0') {
    DlgErrorBox(hwndDlg, "No filename specified.");
    return 0;
  }
  if (ArchiveType(szName) == ARCHIVE_NONE) {
    // The fixed text adds 28 characters and the terminator, so the extra 64 bytes hold it even
    // around the longest name szName can keep.
    CHAR szText[ARCHIVE_PATH_SIZE + 64];
    snprintf(szText, sizeof(szText), "'%s'\nis not a known file type.", szName);
    DlgErrorBox(hwndDlg, szText);
    return 0;
  }
  snprintf(pi->szArchive, sizeof(pi->szArchive), "%s", szName);
  return DlgConfirm(hwndDlg);
}

static const DLGCMDENTRY NewArchiveCommands[] = {
    {DID_OK, NewArchiveOk},
    {DID_CANCEL, DlgCancel},
    {0, NULL},
};

static MRESULT NewArchiveCommand(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgCommand(NewArchiveCommands, hwndDlg, msg, mp1, mp2);
}

static const DLGMSGENTRY NewArchiveMessages[] = {
    {WM_INITDLG, NewArchiveInit},
    {WM_HELP, NewArchiveHelp},
    {WM_CONTROL, DlgIgnore},
    {WM_COMMAND, NewArchiveCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_NewArchiveDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgMessage(NewArchiveMessages, hwndDlg, msg, mp1, mp2);
}

ULONG ShowNewArchiveDlg(HWND hwndOwner, PMAININFO pInfo) {
  return ShowDialog(hwndOwner, wpidw_NewArchiveDlg, idw_NewArchive, pInfo, "idw_NewArchive");
}
