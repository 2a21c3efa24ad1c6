// For tests: stop a profile write the way a crash would.
#pragma once

namespace os2p::prf {

// While set, each profile write leaves its new file written and flushed but
// not renamed over the old one, and reports failure: the state a crash
// between the two steps leaves on disk.
void SetStopBeforeRenameForTesting(bool stop);

}  // namespace os2p::prf
