// Values the whole program shares: one each, set up by the main module at
// start-up and kept until the process ends.
#pragma once

#include "os2.h"

extern HAB hab;                         // the main thread's anchor block
extern HINI hIni;                       // the settings profile, open from start-up to WM_CLOSE
extern CHAR szProgramDir[CCHMAXPATH];   // the program's own directory (argv[0] up to its last backslash)
extern CHAR szDosSupport[CCHMAXPATH];   // "%s\Vornix.exe" beside the program
extern const CHAR szProductName[];      // "Cratewise": titles and the help window
extern const CHAR szAppName[];          // "Kestro": the client class and the profile's application
