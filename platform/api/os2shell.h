// The Workplace Shell's object creation: shadows of folders on the desktop.
#pragma once

#include "os2def.h"

#define CO_FAILIFEXISTS 0
#define CO_REPLACEIFEXISTS 1
#define CO_UPDATEIFEXISTS 2

// Creates an object of class pszClassName titled pszTitle in pszLocation.
// The personality knows one class, "WPShadow", at "<WP_DESKTOP>": the setup
// string's SHADOWID names the folder (a DOS path) the shadow stands for, and
// OPEN=DEFAULT opens that folder as well. Returns 0 on failure.
HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString,
                                 PCSZ pszLocation, ULONG ulFlags);
