// How far the running archiver has got, shown in the status pane while the
// worker waits for it: the operation's text and the number of members the
// archiver has reported in the capture file so far ("Adding files... 1,234"),
// with the share of the whole when the number to expect is known.
#pragma once

#include "os2.h"

// What counts as a member line of the capture.
enum ProgressLines {
  LINES_LISTED = 0,    // a listing: the lines between its first two rules
  LINES_REPORTED = 1,  // an add, delete or extraction: "adding: x", "inflating: x", ...
};

// From now on the runner shows progress on hwndStatus after pszText (kept
// by reference: a literal), counting from the start of the capture file.
// cExpected is the number of members to expect, or 0 when unknown.
void BeginProgress(HWND hwndStatus, PCSZ pszText, ProgressLines lines, ULONG cExpected);

// Called by the runner while it waits: reads what the archiver has added to
// the capture since the last call and shows the count when it has changed.
void ShowProgress(void);

// Ends the showing; the runner's ticks then show nothing.
void EndProgress(void);

// The count as the status pane shows it: "1,234", or "1,234 (40%)".
void FormatProgress(PSZ pszText, size_t cbText, PCSZ pszOperation, ULONG cMembers,
                    ULONG cExpected);

// Whether one line of the capture is a member line of its kind; fInBody
// carries the listing's state from line to line.
BOOL IsProgressLine(PCSZ pszLine, ProgressLines lines, BOOL& fInBody, BOOL& fBodyEnded);
