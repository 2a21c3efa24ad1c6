// The modal dialogs of the main window. Each show routine returns 1 when the
// user confirmed with OK, else 0 (also when the dialog could not be shown).
#pragma once

#include "pinfo.h"

ULONG ShowNewArchiveDlg(HWND hwndOwner, PMAININFO pInfo);
// With fDropped set, Add takes pInfo->Files as the dropped names (and
// releases them); on OK it stores the new Files and the add options.
ULONG ShowAddFilesDlg(HWND hwndOwner, PMAININFO pInfo);
ULONG ShowDeleteFilesDlg(HWND hwndOwner, PMAININFO pInfo);
ULONG ShowExtractFilesDlg(HWND hwndOwner, PMAININFO pInfo);
ULONG ShowSettingsDlg(HWND hwndOwner, PMAININFO pInfo);
ULONG ShowArchiversDlg(HWND hwndOwner, PMAININFO pInfo);
// The About box has no creation parameter and always returns 0.
ULONG ShowAboutDlg(HWND hwndOwner, PVOID pCreateParam);

// The exported dialog procedures.
MRESULT EXPENTRY wpidw_NewArchiveDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY wpidw_AddFilesDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY wpidw_DeleteFilesDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY wpidw_ExtractFilesDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY wpidw_SettingsDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY wpidw_ArchiversDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY wpidw_AboutDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
