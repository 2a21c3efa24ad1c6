// The Archivers dialog: which programs do the work. The ZIP pair and
// whether it is InfoZIP's, the LZH program and the LZH self-extractor
// module. DOS programs are refused at each archiver field; the profile is
// written entry by entry, so a refusal leaves the earlier entries written.
#include <cstdio>
#include <cstring>

#include "dialogs.h"
#include "dlgids.h"
#include "dlgproc.h"
#include "profile.h"
#include "selfile.h"
#include "thread2.h"

#define IDE_ZIPPER 3
#define IDE_UNZIPPER 4
#define IDE_LHAER 5
#define IDE_LHSEFILE 8
#define IDB_SELECTZIPPER 9
#define IDB_SELECTUNZIPPER 10
#define IDB_SELECTLHAER 11
#define IDB_SELECTLHSEFILE 26
#define IDC_INFOZIP 25
#define HELP_ARCHIVERS 60

static const CHAR szSelectTitle[] = "Select a program";
static const CHAR szProgramSpec[] = "*.EXE";
static const CHAR szArchiverTitle[] = "Archiver";

static MRESULT ArchiversInit(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  StoreCreateParam(hwndDlg, mp2);
  CHAR szText[CCHSETTING];
  WinSetDlgItemText(hwndDlg, IDE_ZIPPER, QuerySettingString(KEY_ZIPPER, "PKZIP.EXE", szText));
  WinSetDlgItemText(hwndDlg, IDE_UNZIPPER,
                    QuerySettingString(KEY_UNZIPPER, "PKUNZIP.EXE", szText));
  WinSetDlgItemText(hwndDlg, IDE_LHAER, QuerySettingString(KEY_LHAER, "LH32.EXE", szText));
  WinSetDlgItemText(hwndDlg, IDE_LHSEFILE, QuerySettingString(KEY_LHSEFILE, "SE.EXE", szText));
  LONG lInfoZip = QuerySettingInt(KEY_INFOZIP, 0);
  WinSendDlgItemMsg(hwndDlg, IDC_INFOZIP, BM_SETCHECK, MPFROMSHORT((USHORT)lInfoZip), 0);
  return 0;
}

static MRESULT ArchiversHelp(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DlgShowHelp(HELP_ARCHIVERS);
}

static MRESULT SelectZipper(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return SelectFileIntoField(hwndDlg, IDE_ZIPPER, szSelectTitle, szProgramSpec);
}
static MRESULT SelectUnzipper(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return SelectFileIntoField(hwndDlg, IDE_UNZIPPER, szSelectTitle, szProgramSpec);
}
static MRESULT SelectLhaer(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return SelectFileIntoField(hwndDlg, IDE_LHAER, szSelectTitle, szProgramSpec);
}
static MRESULT SelectLhSeFile(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return SelectFileIntoField(hwndDlg, IDE_LHSEFILE, szSelectTitle, szProgramSpec);
}

// A write that did not reach the profile: said, and the dialog stays open.
static BOOL Saved(HWND hwndDlg, BOOL fWritten) {
  if (!fWritten) DlgErrorBox(hwndDlg, "Unable to save the settings.");
  return fWritten;
}

// Reads the field into pszProgram (CCHSETTING characters) and stores it
// under pszKey unless it is a DOS program, which is refused with a notice.
static BOOL TakeArchiver(HWND hwndDlg, USHORT idField, PCSZ pszKey, PSZ pszProgram) {
  WinQueryDlgItemText(hwndDlg, idField, CCHSETTING, pszProgram);
  if (IsDosProgram(pszProgram)) {
    CHAR szText[CCHSETTING + 64];
    snprintf(szText, sizeof(szText), "%s\nis a DOS program, and not supported in this release.",
             pszProgram);
    DlgInfoBox(hwndDlg, szText);
    return FALSE;
  }
  return Saved(hwndDlg, WriteSettingString(pszKey, pszProgram));
}

static BOOL InfoZipChecked(HWND hwndDlg) {
  return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, IDC_INFOZIP, BM_QUERYCHECK, 0, 0)) != 0;
}

static void SetInfoZip(HWND hwndDlg, BOOL fOn) {
  WinSendDlgItemMsg(hwndDlg, IDC_INFOZIP, BM_SETCHECK, MPFROMSHORT(fOn ? 1 : 0), 0);
}

// The name of the UnZIP program suggests which family it is; the user
// decides. At most one question: a name with "pkunzip" also holds "pk".
static void JudgeInfoZip(HWND hwndDlg, PSZ pszUnzipper) {
  for (PSZ p = pszUnzipper; *p; p++) {
    if (*p >= 'A' && *p <= 'Z') *p = (CHAR)(*p - 'A' + 'a');
  }
  if (!strstr(pszUnzipper, "pk") && !InfoZipChecked(hwndDlg)) {
    if (DlgAskYes(hwndDlg, szArchiverTitle, "Is this InfoZIP?")) SetInfoZip(hwndDlg, TRUE);
  }
  if (strstr(pszUnzipper, "pkunzip") && InfoZipChecked(hwndDlg)) {
    if (DlgAskYes(hwndDlg, szArchiverTitle, "Is this PKUnZIP?")) SetInfoZip(hwndDlg, FALSE);
  }
}

static MRESULT ArchiversOk(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  CHAR szProgram[CCHSETTING];
  if (!TakeArchiver(hwndDlg, IDE_ZIPPER, KEY_ZIPPER, szProgram)) return 0;
  if (!TakeArchiver(hwndDlg, IDE_UNZIPPER, KEY_UNZIPPER, szProgram)) return 0;
  JudgeInfoZip(hwndDlg, szProgram);
  if (!Saved(hwndDlg, WriteSettingInt(KEY_INFOZIP, InfoZipChecked(hwndDlg) ? 1 : 0))) return 0;
  if (!TakeArchiver(hwndDlg, IDE_LHAER, KEY_LHAER, szProgram)) return 0;
  WinQueryDlgItemText(hwndDlg, IDE_LHSEFILE, sizeof(szProgram), szProgram);
  if (!Saved(hwndDlg, WriteSettingString(KEY_LHSEFILE, szProgram))) return 0;
  return DlgConfirm(hwndDlg);
}

static const DLGCMDENTRY ArchiversCommands[] = {
    {IDB_SELECTZIPPER, SelectZipper},
    {IDB_SELECTUNZIPPER, SelectUnzipper},
    {IDB_SELECTLHAER, SelectLhaer},
    {IDB_SELECTLHSEFILE, SelectLhSeFile},
    {DID_OK, ArchiversOk},
    {DID_CANCEL, DlgCancel},
    {0, NULL},
};

static MRESULT ArchiversCommand(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgCommand(ArchiversCommands, hwndDlg, msg, mp1, mp2);
}

static const DLGMSGENTRY ArchiversMessages[] = {
    {WM_INITDLG, ArchiversInit},
    {WM_HELP, ArchiversHelp},
    {WM_CONTROL, DlgIgnore},
    {WM_COMMAND, ArchiversCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_ArchiversDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgMessage(ArchiversMessages, hwndDlg, msg, mp1, mp2);
}

ULONG ShowArchiversDlg(HWND hwndOwner, PMAININFO pInfo) {
  return ShowDialog(hwndOwner, wpidw_ArchiversDlg, idw_Archivers, pInfo, "idw_Archivers");
}
