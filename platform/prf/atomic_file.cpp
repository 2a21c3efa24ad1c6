/*
 * Reports success only after the bytes have been written and flushed. A replacement goes through a
 * temporary file in the target's own directory, because rename works only within one file system,
 * and the directory is flushed after it. Creation relies on O_EXCL to leave an existing file
 * alone. Both writers remove what they made when they fail, except when a test simulates a crash.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "prf_testing.h"

namespace os2p::prf {
namespace {

std::atomic<bool> stopBeforeRename{false};

// write may take fewer bytes than asked or be interrupted by a signal, so the loop resumes from
// done. An empty string succeeds without a call.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

void SetStopBeforeRenameForTesting(bool stop) { stopBeforeRename = stop; }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  // Not blocking: a pipe or device put where a file should be is refused, not waited on.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  bytes.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
  std::string dir = DirectoryOf(path);
  std::string name = path.substr(path.rfind('/') + 1);
  std::string temp = dir + "/." + name + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // mkostemp creates the file with mode 0600, so the old file's permission bits are carried over;
  // 0644 serves when there is no old file.
  mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even when an earlier
  // step failed.
  ok = close(fd) == 0 && ok;
  if (ok && stopBeforeRename) return false;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  SyncDirectory(dir);
  return true;
}

bool WriteNewFile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

}  // namespace os2p::prf
