// What the archiver itself said: the last lines of the capture file, for a
// message that tells the user why an operation failed or warned.
#pragma once

#include "os2.h"

#define CAPTURE_LINES_SHOWN 5
#define CCH_CAPTURE_LINE 160  // a longer line is cut and ends with "..."

// The last lines of the capture file that are not blank (at most five), each
// cut to a readable length, control characters shown as "?", joined by line
// feeds into pszText (cbText bytes, always NUL-terminated). Returns the
// number of lines written; 0 when the file is missing or holds no text.
ULONG ArchiverLastLines(PSZ pszText, ULONG cbText);
