// Drag information blocks and string handles, shared by the drop target side
// (Qt drags turned into DM_* messages) and the source side (DrgDrag).
#pragma once

#include <string>

#include "os2drg.h"

namespace os2p::drg {

// While a block is held, DrgFreeDraginfo by a target leaves it alive: the
// personality frees it when the drag it belongs to is over.
void HoldDraginfo(PDRAGINFO pdinfo);
// Ends the hold; with freeNow the block goes at once, else it goes with the
// owner's own DrgFreeDraginfo.
void ReleaseDraginfo(PDRAGINFO pdinfo, bool freeNow);

// The text of a string handle; empty for an unknown handle.
std::string StringOf(HSTR hstr);

// Live blocks and string handles, for tests that check nothing leaks.
size_t LiveDraginfoCount();
size_t LiveStringCount();

}  // namespace os2p::drg
