// Drags started by the program (DrgDrag), for tests and the harness, and the
// hand-over of drag information to a drop target window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "os2drg.h"

namespace os2p::drg {

struct OutgoingItem {
  HWND hwndItem = 0;
  std::string type, rmf, container, source, target;
  USHORT supportedOps = 0;
  USHORT control = 0;
};

struct OutgoingDrag {
  HWND hwndSource = 0;       // DrgDrag's argument
  HWND infoSource = 0;       // hwndSource of the drag information
  std::vector<OutgoingItem> items;
  ULONG images = 0;
  LHANDLE firstImage = 0;    // hImage of the first DRAGIMAGE
  ULONG firstImageFlags = 0;
  USHORT firstImageSize = 0; // its cb
  ULONG firstImageResource = 0;  // the pointer resource it was loaded from, 0 if none
  LONG terminateButton = 0;  // VK_BUTTON1..3
  HWND droppedOn = 0;        // the target, 0 when nobody took it
};

// Replaces the real drag (QDrag) with completer, which decides where the
// drag ends: it may hand the drag to a window with DeliverDrop and returns
// the target window, or 0 for "released over nothing". Empty: real drags.
using DragCompleter = std::function<HWND(PDRAGINFO pdinfo, const OutgoingDrag& drag)>;
void SetDragCompleter(DragCompleter completer);

// Drags so far, oldest first, with the window each ended on.
std::vector<OutgoingDrag> RecordedDrags();
void ClearRecordedDrags();

// What a drop target of this process sees when the drag ends over hwnd at
// (x, y) in its coordinates: DM_DRAGOVER, then DM_DROP if it said DOR_DROP,
// else DM_DRAGLEAVE. Returns hwnd when it took the drop, else 0. GUI thread.
HWND DeliverDrop(PDRAGINFO pdinfo, HWND hwnd, LONG x, LONG y);

// Installs the handler that turns Qt drags over windows into DM_* messages.
// Done automatically whenever the application object is created, in any
// program that links the direct manipulation calls.
void InstallDropHandler();

}  // namespace os2p::drg
