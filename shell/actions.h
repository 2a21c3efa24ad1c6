// The Action commands that change an archive or take members out of it:
// Add, Delete, Extract and Make EXE. Each asks for its details (except Make
// EXE), shows its status text and posts its request to the worker.
#pragma once

#include "pinfo.h"

MRESULT CmdAdd(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT CmdDelete(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT CmdExtract(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT CmdMakeExe(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
