// The user-wide namespace of queue names. A name is held by an exclusive
// flock on one file per name in the namespace directory, so it is released
// when its queue is closed and, by the kernel, when the holding process dies.
#pragma once

#include <string>

#include "os2def.h"

namespace os2p::proc {

// "$OS2_QUEUES", else "$XDG_RUNTIME_DIR/os2-queues", else "/tmp/os2-queues-<uid>".
std::string QueueNamespaceDir();

// The canonical form of a queue name (upper case), or false when the text is
// no queue name (it must begin with "\QUEUES\" and name something after it).
bool CanonicalQueueName(const char* name, std::string& canonical);

// Takes the name for this process. Returns NO_ERROR with the descriptor that
// holds it, ERROR_QUE_DUPLICATE when any process holds it already, or
// ERROR_QUE_NO_MEMORY when the namespace cannot be used.
APIRET HoldQueueName(const std::string& canonical, int& fd);
void ReleaseQueueName(int fd);

}  // namespace os2p::proc
