// The Settings dialog: the directory archives are looked for in, the
// default extraction directory, and whether an extraction puts a folder on
// the desktop. It makes sure both directories exist, offering to create
// them, and writes the profile itself, entry by entry.
#include <cstdio>

#include "dialogs.h"
#include "dlgids.h"
#include "dlgproc.h"
#include "kestro.h"
#include "profile.h"

#define IDE_OPENDIR 3
#define IDE_EXTRACTDIR 4
#define IDC_CREATEFOLDER 6
#define HELP_SETTINGS 50

static const CHAR szNotFoundTitle[] = "Directory not found";

static MRESULT SettingsInit(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  StoreCreateParam(hwndDlg, mp2);
  CHAR szText[CCHSETTING];
  WinSetDlgItemText(hwndDlg, IDE_OPENDIR, QuerySettingString(KEY_OPENDIR, "C:\\DOWNLOAD", szText));
  WinSetDlgItemText(hwndDlg, IDE_EXTRACTDIR,
                    QuerySettingString(KEY_EXTRACTDIR, "C:\\EXTRACT", szText));
  LONG lCreate = QuerySettingInt(KEY_CREATEFOLDER, 0);
  WinSendDlgItemMsg(hwndDlg, IDC_CREATEFOLDER, BM_SETCHECK, MPFROMSHORT((USHORT)lCreate), 0);
  return 0;
}

static MRESULT SettingsHelp(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DlgShowHelp(HELP_SETTINGS);
}

// TRUE when the directory is there, or the user let it be created and it was.
static BOOL DirectoryReady(HWND hwndDlg, PCSZ pszDir, PCSZ pszQuestion) {
  FILESTATUS3 fs;
  if (DosQueryPathInfo(pszDir, FIL_STANDARD, &fs, sizeof(fs)) == NO_ERROR) return TRUE;
  if (!DlgAskYes(hwndDlg, szNotFoundTitle, pszQuestion)) return FALSE;
  if (DosCreateDir(pszDir, NULL) != NO_ERROR) {
    DlgErrorBox(hwndDlg, "Unable to create directory.");
    return FALSE;
  }
  return TRUE;
}

// A write that did not reach the profile would lose what the user set while
// the dialog closes as if all was well: say so and keep the dialog open.
static BOOL Saved(HWND hwndDlg, BOOL fWritten) {
  if (!fWritten) DlgErrorBox(hwndDlg, "Unable to save the settings.");
  return fWritten;
}

static BOOL TakeDirectory(HWND hwndDlg, USHORT idField, PCSZ pszKey, PCSZ pszQuestion) {
  CHAR szDir[CCHSETTING];
  WinQueryDlgItemText(hwndDlg, idField, sizeof(szDir), szDir);
  return DirectoryReady(hwndDlg, szDir, pszQuestion) &&
         Saved(hwndDlg, WriteSettingString(pszKey, szDir));
}

static MRESULT SettingsOk(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!TakeDirectory(hwndDlg, IDE_OPENDIR, KEY_OPENDIR,
                     "Specified input directory not found. Create it?"))
    return 0;
  if (!TakeDirectory(hwndDlg, IDE_EXTRACTDIR, KEY_EXTRACTDIR,
                     "Specified output directory not found. Create it?"))
    return 0;
  LONG lChecked = SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, IDC_CREATEFOLDER, BM_QUERYCHECK, 0, 0));
  if (!Saved(hwndDlg, WriteSettingInt(KEY_CREATEFOLDER, lChecked))) return 0;
  return DlgConfirm(hwndDlg);
}

static const DLGCMDENTRY SettingsCommands[] = {
    {DID_OK, SettingsOk},
    {DID_CANCEL, DlgCancel},
    {0, NULL},
};

static MRESULT SettingsCommand(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgCommand(SettingsCommands, hwndDlg, msg, mp1, mp2);
}

static const DLGMSGENTRY SettingsMessages[] = {
    {WM_INITDLG, SettingsInit},
    {WM_HELP, SettingsHelp},
    {WM_CONTROL, DlgIgnore},
    {WM_COMMAND, SettingsCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_SettingsDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgMessage(SettingsMessages, hwndDlg, msg, mp1, mp2);
}

ULONG ShowSettingsDlg(HWND hwndOwner, PMAININFO pInfo) {
  return ShowDialog(hwndOwner, wpidw_SettingsDlg, idw_Settings, pInfo, "idw_Settings");
}
