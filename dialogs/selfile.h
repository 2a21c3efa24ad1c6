// The body of every "Select..." button: one file chosen with the standard
// file dialog goes into an entry field of the dialog.
#pragma once

#include "os2.h"

// Opens the file dialog (owner hwndDlg, centred, open form) titled pszTitle
// and starting with pszFileSpec; when a file was chosen with OK, its fully
// qualified name replaces the text of entry field idField, otherwise the
// field stays as it was. Returns 0: the dialog stays open.
MRESULT SelectFileIntoField(HWND hwndDlg, USHORT idField, PCSZ pszTitle, PCSZ pszFileSpec);
