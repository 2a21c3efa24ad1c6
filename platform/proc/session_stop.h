// The sessions of this process that are still running, and how to end each.
#pragma once

#include <chrono>
#include <functional>

#include "os2.h"

namespace os2p::proc {

// A started session and what ends it; forgotten when it has ended. A host
// session also names its process group (0: none), which is ended with the
// process should the session outlive it.
void NoteRunning(ULONG session, std::function<void()> stop, long processGroup = 0);
void NoteEnded(ULONG session);

// Waits until the session has ended or the time has passed; true when it ended.
bool WaitForSessionEnd(ULONG session, std::chrono::milliseconds within);
// Waits until no session runs or the time has passed; true when none runs.
bool WaitForAllSessionsEnd(std::chrono::milliseconds within);

// Ends a host process and everything it started (its process group): asked
// to end first, and killed when it has not ended after a moment.
void StopProcessGroup(ULONG session, long pid);

// Ends every running session as DosStopSession does.
void StopAllSessions();

// Stops a host session that is still running when the time limit passes,
// saying so on standard error.
void LimitSessionTime(ULONG session, const std::string& program, int seconds);

}  // namespace os2p::proc
