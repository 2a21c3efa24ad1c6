// What the session watcher needs from the queues: a reference to a queue
// of this process that stays usable after the program has closed it.
#pragma once

#include <memory>
#include <string>

#include "os2def.h"

namespace os2p::proc {

struct QueueObject;
using QueueRef = std::shared_ptr<QueueObject>;

// The open queue of this process with that name, or null.
QueueRef FindQueue(const char* name);

// Appends an element whose 4 data bytes (session id, result code) the
// personality owns. Dropped when the queue has been closed meanwhile.
void PostSessionEnd(const QueueRef& queue, USHORT session, USHORT result);

}  // namespace os2p::proc
