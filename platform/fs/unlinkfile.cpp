#include "unlinkfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>

namespace os2p::fs {
namespace {

// Below this a file's pages are given back quickly enough in the call.
constexpr off_t kReleasedLater = off_t(1) << 20;

}  // namespace

int UnlinkHostFile(const std::string& host) {
  struct stat st;
  int held = -1;
  if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kReleasedLater)
    held = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  int rc = unlink(host.c_str());
  if (held < 0) return rc;
  if (rc != 0) {
    close(held);
    return rc;
  }
  // The last close of the file gives its space back.
  try {
    std::thread([held] { close(held); }).detach();
  } catch (const std::system_error&) {
    close(held);
  }
  return 0;
}

}  // namespace os2p::fs
