// The View command of the main window.
#pragma once

#include "pinfo.h"

// Extracts each selected entry, one at a time on this thread, and opens a
// viewer on it. Returns 0.
MRESULT CmdView(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
