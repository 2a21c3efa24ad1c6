// Posting an event semaphore from inside the personality (a queue that
// received an element).
#pragma once

#include "os2.h"

namespace os2p::proc {

APIRET PostEventSem(HEV hev);

}  // namespace os2p::proc
