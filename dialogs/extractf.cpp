// The Extract files dialog: the selected entries, every member or a typed
// file specification, the target directory (made on request) and the two
// options. The next one starts again from the profile's "ExtractDir".
#include <cstdio>

#include "dialogs.h"
#include "dlgfiles.h"
#include "dlgids.h"
#include "dlgproc.h"
#include "profile.h"

// Carries the choices between the dialog's controls and the record the caller passed in.
// WM_INITDLG has to come first, because it stores the record's pointer in the window and the OK
// handler reads it back from there. OK records the members, then the options, then checks the
// target; if the members or the target fail it answers 0, which leaves the dialog open for another
// try.
static const char szModule[] = "extractf";

#define IDR_FILES 3
#define IDR_SELECTED 4
#define IDE_FILES 5
#define IDR_ALL 6
#define IDE_TARGET 7
#define IDC_NEWER 8
#define IDC_RESTORE 9
#define HELP_EXTRACTFILES 40

// "X:\path" of the current drive's current directory; empty when unknown.
static void CurrentDirectory(PSZ pszDir, ULONG cbDir) {
  ULONG ulDrive = 0, ulMap = 0;
  CHAR szPath[CCHMAXPATH] = "";
  ULONG cbPath = sizeof(szPath);
  // Emptied before the queries, so that both early returns leave a valid empty string.
  pszDir[0] = '\0';
  if (DosQueryCurrentDisk(&ulDrive, &ulMap) != NO_ERROR || ulDrive < 1 || ulDrive > 26) return;
  if (DosQueryCurrentDir(ulDrive, (PBYTE)szPath, &cbPath) != NO_ERROR) return;
  // DosQueryCurrentDir leaves out the drive letter and the leading backslash, so both are added:
  // drive 3 gives 'A' + 2 = 'C', and the root, an empty path, becomes "C:\".
  snprintf(pszDir, cbDir, "%c:\\%s", (char)('A' + ulDrive - 1), szPath);
}

static MRESULT ExtractFilesInit(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Has to precede DialogInfo, which reads this pointer back.
  StoreCreateParam(hwndDlg, mp2);
  PMAININFO pi = DialogInfo(hwndDlg);
  BOOL fSelection = TakeListSelection(hwndDlg, IDR_SELECTED);
  SetButton(hwndDlg, fSelection ? IDR_SELECTED : IDR_ALL, TRUE);
  CHAR szDir[CCHSETTING];
  QuerySettingString(KEY_EXTRACTDIR, "", szDir);
  if (szDir[0] == '\0') CurrentDirectory(szDir, sizeof(szDir));
  WinSetDlgItemText(hwndDlg, IDE_TARGET, szDir);
  // The record takes the starting directory already here, so szExtractDir changes even when the
  // dialog is then cancelled.
  snprintf(pi->szExtractDir, sizeof(pi->szExtractDir), "%s", szDir);
  SetButton(hwndDlg, IDC_RESTORE, TRUE);
  return 0;
}

static MRESULT ExtractFilesHelp(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DlgShowHelp(HELP_EXTRACTFILES);
}

// Turns the radio buttons into fExtractSelected and, unless the selection is used, a stored file
// list. FALSE makes OK stop.
static BOOL RecordMembers(HWND hwndDlg, PMAININFO pi) {
  if (ButtonIsChecked(hwndDlg, IDR_FILES)) {
    pi->fExtractSelected = FALSE;
    return StoreFieldAsFiles(hwndDlg, IDE_FILES, szModule);
  }
  if (ButtonIsChecked(hwndDlg, IDR_SELECTED)) {
    pi->fExtractSelected = TRUE;
    return TRUE;
  }
  pi->fExtractSelected = FALSE;
  return StoreEmptyFiles(hwndDlg, szModule);
}

// The target exists, or the user had it made (one level only).
static BOOL TargetReady(HWND hwndDlg, PCSZ pszTarget) {
  FILESTATUS3 fs;
  if (DosQueryPathInfo(pszTarget, FIL_STANDARD, &fs, sizeof(fs)) == NO_ERROR) return TRUE;
  if (!DlgAskYes(hwndDlg, "Directory not found",
                 "Specified output directory not found. Create it?"))
    return FALSE;
  if (DosCreateDir(pszTarget, NULL) != NO_ERROR) {
    DlgErrorBox(hwndDlg, "Unable to create directory.");
    return FALSE;
  }
  return TRUE;
}

// Members and options are in the record before the target is checked. They stay there when the
// target is refused, and the next OK sets them again; szExtractDir is replaced only by a target
// that passed.
static MRESULT ExtractFilesOk(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pi = DialogInfo(hwndDlg);
  if (!RecordMembers(hwndDlg, pi)) return 0;
  pi->fNewerOnly = ButtonIsChecked(hwndDlg, IDC_NEWER);
  pi->fRestoreDirs = ButtonIsChecked(hwndDlg, IDC_RESTORE);
  CHAR szTarget[ARCHIVE_PATH_SIZE];
  WinQueryDlgItemText(hwndDlg, IDE_TARGET, sizeof(szTarget), szTarget);
  if (!TargetReady(hwndDlg, szTarget)) return 0;
  snprintf(pi->szExtractDir, sizeof(pi->szExtractDir), "%s", szTarget);
  return DlgConfirm(hwndDlg);
}

static const DLGCMDENTRY ExtractFilesCommands[] = {
    {DID_OK, ExtractFilesOk},
    {DID_CANCEL, DlgCancel},
    {0, NULL},
};

static MRESULT ExtractFilesCommand(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgCommand(ExtractFilesCommands, hwndDlg, msg, mp1, mp2);
}

static const DLGMSGENTRY ExtractFilesMessages[] = {
    {WM_INITDLG, ExtractFilesInit},
    {WM_HELP, ExtractFilesHelp},
    {WM_CONTROL, DlgIgnore},
    {WM_COMMAND, ExtractFilesCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_ExtractFilesDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgMessage(ExtractFilesMessages, hwndDlg, msg, mp1, mp2);
}

ULONG ShowExtractFilesDlg(HWND hwndOwner, PMAININFO pInfo) {
  return ShowDialog(hwndOwner, wpidw_ExtractFilesDlg, idw_ExtractFiles, pInfo,
                    "idw_ExtractFiles");
}
