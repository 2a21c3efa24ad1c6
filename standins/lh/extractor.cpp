/*
 * Unpacks archive members below a target directory. Open must succeed first, since the later steps
 * work relative to the directory descriptor it leaves in rootfd_. Extract then reduces a member's
 * name to plain components, walks to its directory one component at a time, and hands the last
 * component to WriteFile or WriteLink, which build under a temporary name and rename it into
 * place. The last directory reached is kept between calls, so a run of members from one directory
 * is walked to once. Failures return false with a reason in error; a member stored under a changed
 * name succeeds and says so in note.
 */
#include "extractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "stopsignals.h"

namespace lh {
namespace {

// Reads errno at the moment of the call, so build the message before any cleanup call that could
// change it.
std::string Errno() { return std::strerror(errno); }

// Sole owner of a descriptor, closed on every return path; -1 means it holds none. Copying is
// disabled because two owners would close the same number twice.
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

// Makes missing parents first, by recursion. The search for the parent's slash starts at the
// second-last character to step over a trailing one: "a/b/" gives parent "a". A slash at position
// 0 ends the recursion, as the root needs no making.
bool MakeDirectories(const std::string& path) {
  if (path.empty()) return true;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) return false;
  // EEXIST counts as success because the directory may have appeared since the stat, or been made
  // by the parent step for a path such as "a//".
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string TemporaryName() {
  static std::mt19937_64 rng{std::random_device{}()};
  char buf[40];
  std::snprintf(buf, sizeof buf, ".lh%016llx.tmp", static_cast<unsigned long long>(rng()));
  return buf;
}

}  // namespace

// Splits at either slash and drops empty, "." and ".." parts. A ".." is dropped, not resolved:
// "C:\dir\..\a.txt" yields dir, a.txt, with removed reading: its drive and its ".." parts. False
// means nothing is left to name, as for "" or "/..".
bool CleanComponents(const std::string& name, std::vector<std::string>* parts, std::string* removed) {
  parts->clear();
  removed->clear();
  bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
  bool drive = false, climbs = false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    const bool first = start == 0;
    start = end + 1;
    if (first && part.size() >= 2 && part[1] == ':' && std::isalpha(static_cast<unsigned char>(part[0]))) {
      drive = true;
      part.erase(0, 2);
    }
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      climbs = true;
      continue;
    }
    parts->push_back(part);
  }
  std::vector<std::string> kinds;
  if (drive) kinds.push_back("its drive");
  if (absolute) kinds.push_back("its leading \"/\"");
  if (climbs) kinds.push_back("its \"..\" parts");
  for (size_t k = 0; k < kinds.size(); ++k) *removed += (k == 0 ? "" : " and ") + kinds[k];
  return !parts->empty();
}

namespace {

// Keeps empty parts, as from "a//b"; the caller skips them.
std::vector<std::string> LinkParts(const std::string& target) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find_first_of("/\\", start);
    if (end == std::string::npos) end = target.size();
    parts.push_back(target.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string path = ".";
  for (const std::string& p : parts) path += "/" + p;
  return path;
}

// Bounds the recursion below, so links that point at each other end in a refusal instead of
// recursing forever.
constexpr int kMaxLinkDepth = 16;

}  // namespace

// A link's meaning changes when what its path passes through changes: a
// missing name may later become a link, a link may be overwritten. So a
// ".." may only step back over a real directory that the path reached
// without passing a link or a missing name; those stay what they are while
// we extract. Links already in the target are followed and must obey the
// same rule; names after them only descend.
bool LinkResolvesInside(int rootfd, const std::vector<std::string>& linkDir, const std::string& target, int depth) {
  if (target.empty() || target[0] == '/' || target[0] == '\\' || depth > kMaxLinkDepth) return false;
  if (target.size() >= 2 && target[1] == ':') return false;
  std::vector<std::string> at = linkDir;
  bool settled = true;  // everything so far is a real directory
  for (const std::string& part : LinkParts(target)) {
    if (part.empty() || part == ".") continue;
    // From linkDir {a}, "../c" steps back to the target itself and is accepted, while "../../c"
    // finds nothing left to pop and is refused.
    if (part == "..") {
      if (!settled || at.empty()) return false;
      at.pop_back();
      continue;
    }
    if (settled) {
      std::vector<std::string> next = at;
      next.push_back(part);
      struct stat st;
      if (::fstatat(rootfd, Joined(next).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        at = next;
        continue;
      }
      if (::fstatat(rootfd, Joined(next).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        // Room for one byte more than the reported length: if that byte gets filled, the link has
        // grown since the fstatat and its text may be cut, so it is refused.
        std::vector<char> buf(static_cast<size_t>(st.st_size) + 2);
        ssize_t n = ::readlinkat(rootfd, Joined(next).c_str(), buf.data(), buf.size() - 1);
        if (n < 0 || static_cast<size_t>(n) >= buf.size() - 1) return false;
        // The existing link's own target is judged from the directory that holds it, which is what
        // at names here.
        if (!LinkResolvesInside(rootfd, at, std::string(buf.data(), static_cast<size_t>(n)), depth + 1)) return false;
      }
      settled = false;
    }
    at.push_back(part);
  }
  return true;
}

Extractor::Extractor(std::string target, bool restoreDirs, bool overwrite)
    : target_(std::move(target)), restoreDirs_(restoreDirs), overwrite_(overwrite) {}

Extractor::~Extractor() {
  if (rootfd_ >= 0) ::close(rootfd_);
  if (lastDirfd_ >= 0) ::close(lastDirfd_);
}

// Call once before Extract. An empty target means the current directory.
bool Extractor::Open(std::string* error) {
  if (target_.empty()) target_ = ".";
  struct stat st;
  // Checked apart from MakeDirectories, which also returns false for a non-directory but leaves no
  // errno that explains it.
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
  // The caller closes what it gets, so it receives a duplicate and the remembered descriptor stays
  // open. Empty dirs stands for the target itself.
  if (lastDirfd_ >= 0 && dirs == lastDirs_) return ::dup(lastDirfd_);
  int current = ::dup(rootfd_);
  for (const std::string& d : dirs) {
    if (current < 0) break;
    // O_NOFOLLOW makes the open fail on a link, so a link extracted earlier cannot redirect
    // members that come after it.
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
  if (current < 0) {
    *error = "cannot open the target: " + Errno();
    return current;
  }
  // Replaced only after a complete walk, so lastDirs_ and lastDirfd_ describe the same directory.
  // If dup fails, the -1 just makes the next call walk again.
  if (lastDirfd_ >= 0) ::close(lastDirfd_);
  lastDirfd_ = ::dup(current);
  lastDirs_ = dirs;
  return current;
}

bool Extractor::Extract(const Entry& entry, ArchiveReader& reader, std::string* error, std::string* note) {
  note->clear();
  std::vector<std::string> parts;
  std::string removed;
  if (!CleanComponents(entry.name, &parts, &removed)) {
    *error = (entry.name.empty() ? std::string("a member") : entry.name) + ": refused, it names nothing inside the target";
    return false;
  }
  if (!entry.climbingName.empty() && removed.find("\"..\"") == std::string::npos)
    removed = removed.empty() ? "its \"..\" parts" : removed + " and its \"..\" parts";
  if (entry.kind == Entry::kLink && entry.linkWithoutTarget) {
    *error = entry.name + ": a link that names no target; not extracted";
    return false;
  }
  std::string leaf = parts.back();
  std::vector<std::string> dirs;
  if (restoreDirs_) {
    dirs.assign(parts.begin(), parts.end() - 1);
    // A directory member's own name joins the path, so OpenDirectory creates it along with its
    // parents.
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
  // Looks at the leaf itself, not through a link. Without restoreDirs_, "a/x" and "b/x" both land
  // on x, so the second is refused unless overwrite_ is set.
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
  bool ok = entry.kind == Entry::kLink ? WriteLink(dirfd.get(), dirs, leaf, entry, error)
                                       : WriteFile(dirfd.get(), leaf, entry, reader, error);
  if (ok) ++extracted_;
  // With directories restored, "../a/b.txt" is noted as extracted as a/b.txt, its ".." parts
  // removed.
  if (ok && !removed.empty()) {
    std::string as;
    for (const std::string& d : dirs) as += d + "/";
    *note = (entry.climbingName.empty() ? entry.name : entry.climbingName) + ": extracted as " + as + leaf + ", " +
            removed + " removed";
  }
  return ok;
}

bool Extractor::WriteLink(int dirfd, const std::vector<std::string>& at, const std::string& leaf, const Entry& entry,
                          std::string* error) {
  // Judged before anything is created, and from the directory where the link will really stand.
  if (!LinkResolvesInside(rootfd_, at, entry.linkTarget, 0)) {
    *error = entry.name + ": refused, link to " + entry.linkTarget + " leads out of the target";
    return false;
  }
  // symlinkat cannot replace an existing name, but renameat can, and does so in one step.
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
  // Mode 0600 keeps other users out until the content is complete. A file already called leaf
  // stays untouched until the final rename, so a damaged member does not cost the user the old
  // copy.
  Fd out(TemporaryFile::CreateIn(dirfd, tmp.c_str(), 0600));
  if (out.get() < 0) {
    *error = entry.name + ": cannot write into the target: " + Errno();
    return false;
  }
  auto fail = [&](const std::string& why) {
    *error = entry.name + ": " + why;
    ::unlinkat(dirfd, tmp.c_str(), 0);
    TemporaryFile::Forget();
    return false;
  };
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    long n = reader.ReadData(buffer.data(), buffer.size());
    if (n < 0) return fail(reader.Error());
    if (n == 0) break;
    size_t done = 0;
    // write may take fewer bytes than offered, so the rest is offered again from done onward.
    while (done < static_cast<size_t>(n)) {
      ssize_t w = ::write(out.get(), buffer.data() + done, static_cast<size_t>(n) - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return fail("cannot write: " + Errno());
      done += static_cast<size_t>(w);
    }
  }
  ::fchmod(out.get(), entry.perm & 0777);
  // The times are set after the last write, which would otherwise move the modification time
  // again. The mode set just above keeps only the read, write and execute bits; setuid, setgid and
  // sticky bits from the archive are dropped.
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(entry.mtime);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::futimens(out.get(), times);
  // Some file systems report a failed write only at close, so the result is checked before the
  // rename. release() keeps the destructor from closing the number a second time.
  if (::close(out.release()) != 0) return fail("cannot write: " + Errno());
  if (::renameat(dirfd, tmp.c_str(), dirfd, leaf.c_str()) != 0) return fail("cannot write: " + Errno());
  TemporaryFile::Forget();
  return true;
}

}  // namespace lh
