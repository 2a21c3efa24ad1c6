// How every dialog of the program is built: a message table and a command
// table walked by the dialog procedure, a show routine that runs the dialog
// modally, and the creation parameter (pInfo) kept in the dialog's first
// window word. The pieces each dialog shares live here.
//
// A dialog module has:
//   static const DLGMSGENTRY Messages[] = {
//       {WM_INITDLG, NameInit}, {WM_HELP, NameHelp}, {WM_CONTROL, DlgIgnore},
//       {WM_COMMAND, NameCommand}, {0, NULL}};
//   static const DLGCMDENTRY Commands[] = {{DID_OK, NameOk}, {DID_CANCEL, DlgCancel}, {0, NULL}};
//   static MRESULT NameCommand(HWND h, ULONG m, MPARAM mp1, MPARAM mp2) {
//     return DispatchDlgCommand(Commands, h, m, mp1, mp2);
//   }
//   MRESULT EXPENTRY wpidw_NameDlg(HWND h, ULONG m, MPARAM mp1, MPARAM mp2) {
//     return DispatchDlgMessage(Messages, h, m, mp1, mp2);
//   }
//   ULONG ShowNameDlg(HWND hwndOwner, PMAININFO pInfo) {
//     return ShowDialog(hwndOwner, wpidw_NameDlg, idw_Name, pInfo, "idw_Name");
//   }
#pragma once

#include "os2.h"
#include "pinfo.h"

typedef MRESULT (*PFNDLGHANDLER)(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

// (message, handler) pairs; the table ends with message 0, which has no handler.
typedef struct _DLGMSGENTRY {
  ULONG msg;
  PFNDLGHANDLER pfn;
} DLGMSGENTRY;

// (command id, handler) pairs; the table ends with id 0.
typedef struct _DLGCMDENTRY {
  USHORT usId;
  PFNDLGHANDLER pfn;
} DLGCMDENTRY;

// The handler of the first pair with this message, up to the terminator;
// a message not in the table (message 0 too) goes to WinDefDlgProc.
MRESULT DispatchDlgMessage(const DLGMSGENTRY* pTable, HWND hwndDlg, ULONG msg, MPARAM mp1,
                           MPARAM mp2);
// The handler of the command id in SHORT1FROMMP(mp1); an id not in the
// table is answered with 0 and WinDefDlgProc is not called.
MRESULT DispatchDlgCommand(const DLGCMDENTRY* pTable, HWND hwndDlg, ULONG msg, MPARAM mp1,
                           MPARAM mp2);

// Runs dialog idDlg of the program's own resources modally with parent
// HWND_DESKTOP. Returns 1 when it was confirmed (dismissed with 1), else 0;
// a dialog that cannot be made gives the box "Unable to display Dialog
// box:\n<pszIdentifier>", owned by hwndOwner, and 0.
ULONG ShowDialog(HWND hwndOwner, PFNWP pfnDlgProc, ULONG idDlg, PVOID pCreateParam,
                 PCSZ pszIdentifier);

// WM_INITDLG's first step: the creation parameter (mp2) into QWL_USER.
void StoreCreateParam(HWND hwndDlg, MPARAM mp2);
// The creation parameter read back (pInfo, called pi on the dialog side).
PMAININFO DialogInfo(HWND hwndDlg);

// Handlers the dialogs share.
MRESULT DlgIgnore(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);  // 0, nothing done
MRESULT DlgCancel(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);  // dismissed with 0; 1
// The end of a successful OK: dismissed with 1; returns 1.
MRESULT DlgConfirm(HWND hwndDlg);
// WM_HELP's body: the panel through the application's help instance; returns 0.
MRESULT DlgShowHelp(USHORT usPanel);

// Message boxes owned by the dialog (parent HWND_DESKTOP, window id 0).
// Error: title "Error", MB_OK, MB_ERROR, MB_MOVEABLE.
void DlgErrorBox(HWND hwndDlg, PCSZ pszText);
// Question: MB_YESNO, MB_ICONQUESTION, MB_MOVEABLE; TRUE only for Yes.
BOOL DlgAskYes(HWND hwndDlg, PCSZ pszTitle, PCSZ pszText);
// Information: title "Information", MB_OK, MB_INFORMATION, MB_MOVEABLE.
void DlgInfoBox(HWND hwndDlg, PCSZ pszText);

// Entry fields that take a path, a program name or a file specification
// hold this many characters: what the 256-character buffers behind them
// keep. Their templates say so with TEXTLIMIT.
#define CCHDLGPATH 255
