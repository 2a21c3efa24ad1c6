// The About box: the product's name, version, icon and logo, and one button.
// It writes nothing and has no help panel.
#include "dialogs.h"
#include "dlgids.h"
#include "dlgproc.h"

#define IDB_CLOSE 1

static MRESULT AboutInit(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  StoreCreateParam(hwndDlg, mp2);
  return 0;
}

static const DLGCMDENTRY AboutCommands[] = {
    {IDB_CLOSE, DlgCancel},
    {DID_CANCEL, DlgCancel},
    {0, NULL},
};

static MRESULT AboutCommand(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgCommand(AboutCommands, hwndDlg, msg, mp1, mp2);
}

static const DLGMSGENTRY AboutMessages[] = {
    {WM_INITDLG, AboutInit},
    {WM_HELP, DlgIgnore},
    {WM_CONTROL, DlgIgnore},
    {WM_COMMAND, AboutCommand},
    {0, NULL},
};

MRESULT EXPENTRY wpidw_AboutDlg(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return DispatchDlgMessage(AboutMessages, hwndDlg, msg, mp1, mp2);
}

ULONG ShowAboutDlg(HWND hwndOwner, PVOID pCreateParam) {
  ShowDialog(hwndOwner, wpidw_AboutDlg, idw_About, pCreateParam, "idw_About");
  return 0;
}
