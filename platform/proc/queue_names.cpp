/*
 * Maps queue names to lock files and holds them. Text first goes through CanonicalQueueName;
 * HoldQueueName then makes the directory, opens the name's file and locks it. The descriptor it
 * hands back is the hold itself and ends with ReleaseQueueName.
 */
#include "queue_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace os2p::proc {
namespace {

constexpr char kPrefix[] = "\\QUEUES\\";
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;

bool MakeDirs(const std::string& path) {
  std::string partial;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    // For /run/x the prefixes are an empty string, /run and /run/x; the empty one, from the
    // leading slash, is skipped.
    partial = path.substr(0, next);
    if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    pos = next + 1;
  }
  // mkdir reports EEXIST for a plain file as well, so the final path must still prove to be a
  // directory.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every byte outside a small safe set becomes %XX, so two different names can
// never share a lock file and no name can leave the directory.
std::string LockFileName(const std::string& canonical) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : canonical) {
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
      out += char(c);
    } else {
      out += '%';
      // A backslash is 0x5C, so it becomes %5C; the percent sign is escaped too, which keeps the
      // mapping unambiguous.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + ".lock";
}

}  // namespace

std::string QueueNamespaceDir() {
  if (const char* dir = std::getenv("OS2_QUEUES"); dir && *dir) return dir;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    struct stat st;
    if (stat(run, &st) == 0 && S_ISDIR(st.st_mode)) return std::string(run) + "/os2-queues";
  }
  return "/tmp/os2-queues-" + std::to_string(getuid());
}

bool CanonicalQueueName(const char* name, std::string& canonical) {
  if (!name) return false;
  size_t length = std::strlen(name);
  // The prefix alone, 8 characters, names nothing and is refused.
  if (length <= kPrefixLength || length >= CCHMAXPATH) return false;
  canonical.clear();
  for (size_t i = 0; i < length; ++i) canonical += char(std::toupper((unsigned char)name[i]));
  return canonical.compare(0, kPrefixLength, kPrefix) == 0;
}

APIRET HoldQueueName(const std::string& canonical, int& fd) {
  std::string dir = QueueNamespaceDir();
  if (!MakeDirs(dir)) return ERROR_QUE_NO_MEMORY;
  std::string path = dir + "/" + LockFileName(canonical);
  // O_CLOEXEC matters here: a program started by exec would otherwise inherit the descriptor and
  // keep the lock after this process released it.
  int handle = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle < 0) return ERROR_QUE_NO_MEMORY;
  while (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved first because close may change errno.
    int error = errno;
    close(handle);
    return error == EWOULDBLOCK ? ERROR_QUE_DUPLICATE : ERROR_QUE_NO_MEMORY;
  }
  fd = handle;
  return NO_ERROR;
}

void ReleaseQueueName(int fd) {
  if (fd >= 0) close(fd);  // closing drops the flock; the file stays for the next holder
}

}  // namespace os2p::proc
