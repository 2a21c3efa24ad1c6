// Showing a panel of the help library.
#pragma once

#include "os2.h"

// The program's help instance; 0 when help could not be set up.
extern HWND hwndHelpInstance;

// With no help instance: "Help not available."; a refused request:
// "Unable to display Help!".
void DisplayHelp(HWND hwndHelpInstance, USHORT usPanel);
