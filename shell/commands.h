// The main window's commands, one handler per menu identifier.
#pragma once

#include "pinfo.h"

typedef MRESULT (*PFNCOMMAND)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Looks the command up in the command table; 0 for one not in it.
MRESULT DispatchCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
