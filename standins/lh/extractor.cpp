#include "extractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace lh {
namespace {

std::string Errno() { return std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return true;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) return false;
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string TemporaryName() {
  static std::mt19937_64 rng{std::random_device{}()};
  char buf[40];
  std::snprintf(buf, sizeof buf, ".lh%016llx.tmp", static_cast<unsigned long long>(rng()));
  return buf;
}

}  // namespace

bool SafeComponents(const std::string& name, std::vector<std::string>* parts, std::string* why) {
  parts->clear();
  if (name.empty()) {
    *why = "empty or unreadable name";
    return false;
  }
  if (name[0] == '/' || name[0] == '\\') {
    *why = "absolute name";
    return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      *why = "name leads out of the target (\"..\")";
      return false;
    }
    if (parts->empty() && part.size() >= 2 && part[1] == ':') {
      *why = "name with a drive";
      return false;
    }
    parts->push_back(part);
  }
  if (parts->empty()) {
    *why = "empty name";
    return false;
  }
  return true;
}

bool LinkStaysInside(const std::vector<std::string>& linkDir, const std::string& target) {
  if (target.empty() || target[0] == '/' || target[0] == '\\') return false;
  std::vector<std::string> at = linkDir;
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find_first_of("/\\", start);
    if (end == std::string::npos) end = target.size();
    std::string part = target.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (at.empty()) return false;
      at.pop_back();
    } else {
      at.push_back(part);
    }
  }
  return true;
}

Extractor::Extractor(std::string target, bool restoreDirs, bool overwrite)
    : target_(std::move(target)), restoreDirs_(restoreDirs), overwrite_(overwrite) {}

Extractor::~Extractor() {
  if (rootfd_ >= 0) ::close(rootfd_);
}

bool Extractor::Open(std::string* error) {
  if (target_.empty()) target_ = ".";
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    *error = "the target " + target_ + " is not a directory";
    return false;
  }
  if (!MakeDirectories(target_)) {
    *error = "cannot make the target directory " + target_ + ": " + Errno();
    return false;
  }
  rootfd_ = ::open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootfd_ < 0) {
    *error = "cannot open the target directory " + target_ + ": " + Errno();
    return false;
  }
  if (::faccessat(rootfd_, ".", W_OK, AT_EACCESS) != 0) {
    *error = "the target directory " + target_ + " is not writable";
    return false;
  }
  return true;
}

// Descends from the target through real directories only, making the missing ones.
int Extractor::OpenDirectory(const std::vector<std::string>& dirs, std::string* error) {
  int current = ::dup(rootfd_);
  for (const std::string& d : dirs) {
    if (current < 0) break;
    int next = ::openat(current, d.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT) {
      if (::mkdirat(current, d.c_str(), 0777) != 0 && errno != EEXIST) {
        *error = "cannot make directory " + d + ": " + Errno();
        ::close(current);
        return -1;
      }
      next = ::openat(current, d.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      *error = (errno == ELOOP || errno == ENOTDIR) ? "path leads through a link or a file (" + d + ")"
                                                     : "cannot open directory " + d + ": " + Errno();
      ::close(current);
      return -1;
    }
    ::close(current);
    current = next;
  }
  if (current < 0) *error = "cannot open the target: " + Errno();
  return current;
}

bool Extractor::Extract(const Entry& entry, ArchiveReader& reader, std::string* error) {
  std::vector<std::string> parts;
  std::string why;
  if (!SafeComponents(entry.name, &parts, &why)) {
    *error = (entry.name.empty() ? std::string("a member") : entry.name) + ": refused, " + why;
    return false;
  }
  if (entry.kind == Entry::kOther) {
    *error = entry.name + ": not a file, a directory or a link; not extracted";
    return false;
  }
  std::string leaf = parts.back();
  std::vector<std::string> dirs;
  if (restoreDirs_) {
    dirs.assign(parts.begin(), parts.end() - 1);
    if (entry.kind == Entry::kDirectory) dirs.push_back(leaf);
  } else if (entry.kind == Entry::kDirectory) {
    return true;  // directories exist only to hold members
  }
  Fd dirfd(OpenDirectory(dirs, error));
  if (dirfd.get() < 0) {
    *error = entry.name + ": refused, " + *error;
    return false;
  }
  if (entry.kind == Entry::kDirectory) return true;
  struct stat st;
  if (::fstatat(dirfd.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) {
      *error = entry.name + ": a directory of that name is in the way";
      return false;
    }
    if (!overwrite_) {
      *error = entry.name + ": exists, not overwritten (use /o)";
      return false;
    }
  }
  bool ok = entry.kind == Entry::kLink ? WriteLink(dirfd.get(), leaf, entry, error)
                                       : WriteFile(dirfd.get(), leaf, entry, reader, error);
  if (ok) ++extracted_;
  return ok;
}

bool Extractor::WriteLink(int dirfd, const std::string& leaf, const Entry& entry, std::string* error) {
  std::vector<std::string> parts;
  std::string why;
  SafeComponents(entry.name, &parts, &why);
  std::vector<std::string> at;
  if (restoreDirs_) at.assign(parts.begin(), parts.end() - 1);
  if (!LinkStaysInside(at, entry.linkTarget)) {
    *error = entry.name + ": refused, link to " + entry.linkTarget + " leads out of the target";
    return false;
  }
  std::string tmp = TemporaryName();
  if (::symlinkat(entry.linkTarget.c_str(), dirfd, tmp.c_str()) != 0 ||
      ::renameat(dirfd, tmp.c_str(), dirfd, leaf.c_str()) != 0) {
    *error = entry.name + ": cannot make the link: " + Errno();
    ::unlinkat(dirfd, tmp.c_str(), 0);
    return false;
  }
  return true;
}

bool Extractor::WriteFile(int dirfd, const std::string& leaf, const Entry& entry, ArchiveReader& reader,
                          std::string* error) {
  std::string tmp = TemporaryName();
  Fd out(::openat(dirfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) {
    *error = entry.name + ": cannot write into the target: " + Errno();
    return false;
  }
  auto fail = [&](const std::string& why) {
    *error = entry.name + ": " + why;
    ::unlinkat(dirfd, tmp.c_str(), 0);
    return false;
  };
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    long n = reader.ReadData(buffer.data(), buffer.size());
    if (n < 0) return fail(reader.Error());
    if (n == 0) break;
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
      ssize_t w = ::write(out.get(), buffer.data() + done, static_cast<size_t>(n) - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return fail("cannot write: " + Errno());
      done += static_cast<size_t>(w);
    }
  }
  ::fchmod(out.get(), entry.perm & 0777);
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(entry.mtime);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::futimens(out.get(), times);
  if (::close(out.release()) != 0) return fail("cannot write: " + Errno());
  if (::renameat(dirfd, tmp.c_str(), dirfd, leaf.c_str()) != 0) return fail("cannot write: " + Errno());
  return true;
}

}  // namespace lh
