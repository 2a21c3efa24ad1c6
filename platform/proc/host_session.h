// Host processes for sessions: spawned without a shell, watched to their end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "os2def.h"

namespace os2p::proc {

struct HostLaunch {
  std::string path;
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // complete, NAME=value
  std::string directory;                 // empty: this process's
};

// Starts the process with stdin on /dev/null, no controlling terminal and
// none of our descriptors beyond 0 to 2. Returns NO_ERROR and the pid, or a
// system return code.
APIRET SpawnHost(const HostLaunch& launch, long& pid);

// Calls onEnd(result code) on a watcher thread once the process has ended.
void WatchHost(long pid, std::function<void(USHORT)> onEnd);

}  // namespace os2p::proc
