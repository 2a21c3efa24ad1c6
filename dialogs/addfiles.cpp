// The Add files dialog: the names to add, the mode, Move, the compression
// and how subdirectories are treated. Opened by the Add command, from the
// menu or after a drop; every opening starts from the same choices.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arcfunc.h"
#include "dialogs.h"
#include "dlgfiles.h"
#include "dlgids.h"
#include "dlgproc.h"
#include "selfile.h"

static const char szModule[] = "addfiles";

#define IDE_FILES 3
#define IDR_ADD 4
#define IDR_FRESHEN 5
#define IDR_UPDATE 6
#define IDC_MOVE 7
#define IDC_COLLECT 8
#define IDC_STORE 9
#define IDR_SIZE 10
#define IDR_SPEED 11
#define IDB_SELECT 12
#define HELP_ADDFILES 10
#define CCH_FILES_FIELD 1024

// The dropped names go into the field whole: a name cut at the field's
// limit could name another file.
static void TakeDroppedNames(HWND hwndDlg, PMAININFO pi) {
  WinSetWindowText(hwndDlg, "Add dropped files");
  if (!pi->Files) return;
  size_t cchDropped = std::strlen(pi->Files);
  if (cchDropped > CCH_FILES_FIELD)
    WinSendDlgItemMsg(hwndDlg, IDE_FILES, EM_SETTEXTLIMIT, MPFROMSHORT((USHORT)cchDropped), 0);
  if (cchDropped > 0) WinSetDlgItemText(hwndDlg, IDE_FILES, pi->Files);
  ReleaseFileList(pi->Files);
  pi->Files = NULL;
}

static MRESULT AddFilesInit(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  StoreCreateParam(hwndDlg, mp2);
  PMAININFO pi = DialogInfo(hwndDlg);
  WinSendDlgItemMsg(hwndDlg, IDE_FILES, EM_SETTEXTLIMIT, MPFROMSHORT(CCH_FILES_FIELD), 0);
  if (pi->fDropped)
    TakeDroppedNames(hwndDlg, pi);
  else
    SetButton(hwndDlg, IDC_STORE, TRUE);
  SetButton(hwndDlg, IDR_ADD, TRUE);
  SetButton(hwndDlg, IDR_SIZE, TRUE);
  return 0;
}

static MRESULT AddFilesHelp(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DlgShowHelp(HELP_ADDFILES);
}

static void RefuseQuotedName(HWND hwndDlg, PCSZ pszName) {
  CHAR szMessage[CCHMAXPATH + 80];
  std::snprintf(szMessage, sizeof szMessage,
                "A name holding a double quote cannot be handed to the archiver:\n%s", pszName);
  DlgErrorBox(hwndDlg, szMessage);
}

// A chosen file is one name: with a blank in it, it is written so that the
// archiver takes it whole. What the user typed stays as typed.
static MRESULT AddFilesSelect(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  CHAR szBefore[CCHMAXPATH];
  WinQueryDlgItemText(hwndDlg, IDE_FILES, sizeof(szBefore), szBefore);
  SelectFileIntoField(hwndDlg, IDE_FILES, "Select a file", "*.*");
  CHAR szChosen[CCHMAXPATH];
  WinQueryDlgItemText(hwndDlg, IDE_FILES, sizeof(szChosen), szChosen);
  if (std::strcmp(szBefore, szChosen) == 0) return 0;
  // In the field a double quote groups words and is dropped: the chosen
  // name would add (and with Move delete) some other file.
  if (std::strchr(szChosen, '"')) {
    WinSetDlgItemText(hwndDlg, IDE_FILES, szBefore);
    RefuseQuotedName(hwndDlg, szChosen);
    return 0;
  }
  if (!std::strchr(szChosen, ' ')) return 0;
  PSZ pszLiteral = NULL;
  if (AddLiteralName(DialogInfo(hwndDlg)->szArchive, &pszLiteral, szChosen, NAME_FILE))
    WinSetDlgItemText(hwndDlg, IDE_FILES, pszLiteral);
  std::free(pszLiteral);
  return 0;
}

static ULONG SelectedOf(HWND hwndDlg, const USHORT* pidButtons, ULONG cButtons) {
  for (ULONG i = 0; i < cButtons; i++) {
    if (ButtonIsChecked(hwndDlg, pidButtons[i])) return i;
  }
  return 0;
}

static MRESULT AddFilesOk(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pi = DialogInfo(hwndDlg);
  if (WinQueryDlgItemTextLength(hwndDlg, IDE_FILES) == 0) {
    DlgErrorBox(hwndDlg, "No files specified.");
    return 0;
  }
  if (!StoreFieldAsFiles(hwndDlg, IDE_FILES, szModule)) return 0;
  static const USHORT aidModes[] = {IDR_ADD, IDR_FRESHEN, IDR_UPDATE};
  static const USHORT aidCompressions[] = {IDR_SIZE, IDR_SPEED};
  pi->ulAddMode = SelectedOf(hwndDlg, aidModes, 3);
  pi->ulCompression = SelectedOf(hwndDlg, aidCompressions, 2);
  pi->fCollect = ButtonIsChecked(hwndDlg, IDC_COLLECT);
  pi->fStorePaths = ButtonIsChecked(hwndDlg, IDC_STORE);
  pi->fMoveFiles = ButtonIsChecked(hwndDlg, IDC_MOVE);
  return DlgConfirm(hwndDlg);
}

static const DLGCMDENTRY AddFilesCommands[] = {
    {IDB_SELECT, AddFilesSelect},
    {DID_OK, AddFilesOk},
    {DID_CANCEL, DlgCancel},
    {0, NULL},
};

static MRESULT AddFilesCommand(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgCommand(AddFilesCommands, hwndDlg, msg, mp1, mp2);
}

static const DLGMSGENTRY AddFilesMessages[] = {
    {WM_INITDLG, AddFilesInit},
    {WM_HELP, AddFilesHelp},
    {WM_CONTROL, DlgIgnore},
    {WM_COMMAND, AddFilesCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_AddFilesDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgMessage(AddFilesMessages, hwndDlg, msg, mp1, mp2);
}

ULONG ShowAddFilesDlg(HWND hwndOwner, PMAININFO pInfo) {
  return ShowDialog(hwndOwner, wpidw_AddFilesDlg, idw_AddFiles, pInfo, "idw_AddFiles");
}
