// The sessions of this process that are still running, and how to end each.
#pragma once

#include <functional>

#include "os2.h"

namespace os2p::proc {

// A started session and what ends it; forgotten when it has ended.
void NoteRunning(ULONG session, std::function<void()> stop);
void NoteEnded(ULONG session);

// Ends a host process and everything it started (its process group): asked
// to end first, and killed when it has not ended after a moment.
void StopProcessGroup(ULONG session, long pid);

}  // namespace os2p::proc
