// Removing a host file's name. A large file that was just written (a
// listing's capture, say) gives its pages back inside unlink, which takes
// milliseconds; here the name goes at once and the space is given back on
// a thread of its own, which holds the file open until then.
#pragma once

#include <string>

namespace os2p::fs {

// unlink(2) of host: 0, or -1 with errno set.
int UnlinkHostFile(const std::string& host);

}  // namespace os2p::fs
