// What the Add, Delete and Extract dialogs share: the file list they store
// in pInfo's Files, and the main list's selection that decides where they
// start.
#pragma once

#include "os2.h"
#include "pinfo.h"

// Stores a new copy of the whole text of entry field idField in pi->Files,
// releasing a list an earlier OK of the same dialog left there. A failed
// allocation is the check "pi->Files" named after the dialog's module.
BOOL StoreFieldAsFiles(HWND hwndDlg, USHORT idField, PCSZ pszModule);
// The same with an empty text (every member).
BOOL StoreEmptyFiles(HWND hwndDlg, PCSZ pszModule);

// At set-up: whether the main list has a selected entry (into pi->fSelection);
// without one the "~Selected files" button idSelected is disabled. TRUE when
// there is a selection.
BOOL TakeListSelection(HWND hwndDlg, USHORT idSelected);

// Checks (or clears) an automatic button of the dialog, and reads one.
void SetButton(HWND hwndDlg, USHORT idButton, BOOL fChecked);
BOOL ButtonIsChecked(HWND hwndDlg, USHORT idButton);
