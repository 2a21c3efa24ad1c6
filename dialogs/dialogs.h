// The modal dialogs of the main window. Each show routine returns 1 when the
// user confirmed with OK, else 0.
#pragma once

#include "pinfo.h"

ULONG ShowSettingsDlg(HWND hwndOwner, PMAININFO pInfo);
ULONG ShowArchiversDlg(HWND hwndOwner, PMAININFO pInfo);
