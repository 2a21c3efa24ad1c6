// Windowed DOS sessions (virtual DOS machines), run as a headless DOSBox.
// Used by DosStartSession for SSF_TYPE_WINDOWEDVDM; it runs on the session's
// watcher thread and blocks until the DOS program (and DOSBox) has ended.
#pragma once

#include <string>
#include <vector>

namespace os2p::dos {

struct VdmRequest {
  std::string program;                // the DOS program, as a DOS path or name
  std::string inputs;                 // its command tail
  std::vector<std::string> settings;  // DOS settings ("IDLE_SECONDS=1", ...), in order
};

// Whether DOS sessions can be started at all; when not, why (one line).
bool VdmAvailable(std::string& why);

// Runs the request to its end. Returns the DOS program's exit code, or -1
// with a one-line reason in error when the session could not run or was
// stopped at its time limit.
int RunVdm(const VdmRequest& request, std::string& error);

}  // namespace os2p::dos
