// Drag and drop on the main window: files dropped on it from other programs
// become an Add, and members dragged out of the file list are extracted and
// offered to the drop target as files.
#pragma once

#include "pinfo.h"

// The reply to DM_DRAGOVER (mp1 the drag information) over the client or
// its file list: anything may be dropped while an archive is open, nothing
// while none is.
MRESULT DropIndicator(PMAININFO pInfo, MPARAM mp1);

// The client's handlers of DM_DRAGOVER, DM_DRAGLEAVE and DM_DROP. A drop
// sends the Add command (WM_COMMAND IDM_ADD) with the dropped names as mp2
// and fDropped set; drops that come from the main window itself do nothing.
MRESULT DragOverClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT DragLeaveClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT DropOnClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The client's handler of UM_STARTDRAG: extracts the selected entries into
// the extract directory of the settings and drags them from there, until
// mouse button 2 is released.
MRESULT StartDrag(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The name an extraction without directories gives a member: the text after
// its last backslash, else after its last "/", else the whole name.
PCSZ LastPathComponent(PCSZ pszName);
