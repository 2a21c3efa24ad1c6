// Placeholder until DOS sessions are implemented: no DOS session can start.
#include "vdm.h"

namespace os2p::dos {

bool VdmAvailable(std::string& why) {
  why = "DOS sessions are not available.";
  return false;
}

int RunVdm(const VdmRequest&, std::string& error) {
  error = "DOS sessions are not available.";
  return -1;
}

}  // namespace os2p::dos
