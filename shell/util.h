// Small text and file helpers used throughout the program.
#pragma once

#include "os2.h"

#define CCHCOPYRANGE 256  // CopyRange keeps at most 255 characters and the NUL

// Removes blanks and tabs from both ends of pszText in place: the rest moves
// to the start and what is left behind is overwritten with NUL. Returns
// pszText (NULL stays NULL).
PSZ TrimBlanks(PSZ pszText);

// A NUL-terminated copy of the characters from pszStart up to, not
// including, pszEnd, at most 255 of them. The copy lives in storage of this
// routine (one per thread) and stays valid until the thread's next call.
PSZ CopyRange(PCSZ pszStart, PCSZ pszEnd);

// 1 when a find-first search for pszPath with the normal-file attribute
// finds a file (directories, hidden and system files do not count; with
// wildcards: any matching normal file), else 0.
ULONG FileExists(PCSZ pszPath);
