// The Delete files dialog: the entries selected in the main list, the
// members a typed file specification names, or the whole archive. It only
// records the choice; the Delete command acts on it.
#include "dialogs.h"
#include "dlgfiles.h"
#include "dlgids.h"
#include "dlgproc.h"

// Names this dialog in the report that StoreFieldAsFiles makes when memory runs out.
static const char szModule[] = "deletefi";

#define IDR_FILES 3
#define IDR_SELECTED 4
#define IDE_FILES 5
#define IDR_WHOLE 6
#define HELP_DELETEFILES 20

static MRESULT DeleteFilesInit(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  StoreCreateParam(hwndDlg, mp2);
  // Has to come before the choice of button: without a selection it disables IDR_SELECTED, and the
  // typed specification becomes the starting choice instead.
  BOOL fSelection = TakeListSelection(hwndDlg, IDR_SELECTED);
  SetButton(hwndDlg, fSelection ? IDR_SELECTED : IDR_FILES, TRUE);
  if (fSelection) return 0;
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndDlg, IDE_FILES));
  // Without TRUE, the dialog manager would set the focus itself and undo the call above.
  return MRFROMLONG(TRUE);  // the focus is placed
}

static MRESULT DeleteFilesHelp(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DlgShowHelp(HELP_DELETEFILES);
}

// Returning 0 keeps the dialog open for another try; DlgConfirm at the end is the one way out with
// OK.
static MRESULT DeleteFilesOk(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pi = DialogInfo(hwndDlg);
  if (ButtonIsChecked(hwndDlg, IDR_WHOLE)) {
    if (!DlgAskYes(hwndDlg, "Delete Archive", "Are you sure you want to delete the whole archive?"))
      return 0;
    // Files and fDeleteSelected keep their old values on this path, so fDeleteArchive has to be
    // looked at first.
    pi->fDeleteArchive = TRUE;
  } else if (ButtonIsChecked(hwndDlg, IDR_FILES)) {
    if (!StoreFieldAsFiles(hwndDlg, IDE_FILES, szModule)) return 0;
    // Reached only once the text is stored, so a failed store leaves the earlier choice as it was.
    pi->fDeleteSelected = FALSE;
  } else if (ButtonIsChecked(hwndDlg, IDR_SELECTED)) {
    pi->fDeleteSelected = TRUE;
  }
  return DlgConfirm(hwndDlg);
}

static const DLGCMDENTRY DeleteFilesCommands[] = {
    {DID_OK, DeleteFilesOk},
    {DID_CANCEL, DlgCancel},
    {0, NULL},
};

static MRESULT DeleteFilesCommand(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgCommand(DeleteFilesCommands, hwndDlg, msg, mp1, mp2);
}

// The zero entry ends the search in DispatchDlgMessage; new entries go above it.
static const DLGMSGENTRY DeleteFilesMessages[] = {
    {WM_INITDLG, DeleteFilesInit},
    {WM_HELP, DeleteFilesHelp},
    {WM_CONTROL, DlgIgnore},
    {WM_COMMAND, DeleteFilesCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_DeleteFilesDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgMessage(DeleteFilesMessages, hwndDlg, msg, mp1, mp2);
}

ULONG ShowDeleteFilesDlg(HWND hwndOwner, PMAININFO pInfo) {
  return ShowDialog(hwndOwner, wpidw_DeleteFilesDlg, idw_DeleteFiles, pInfo, "idw_DeleteFiles");
}
