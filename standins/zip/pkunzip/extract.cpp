// Extraction never writes outside the target directory: a member name that
// is absolute or climbs with ".." lands inside the target with those parts
// removed (and a line says so), directories are entered one
// component at a time without following links (so a link planted inside
// the target cannot redirect a write), links in the archive are made only
// when they point downward, and each file is written under a temporary name
// and renamed into place, so an existing file is replaced whole or not at all
// and a link in its place is replaced rather than written through.
#include "extract.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../core/archive.h"
#include "../core/selector.h"
#include "../core/tempfile.h"
#include "../core/zipformat.h"
#include "../core/report.h"
#include "memberpath.h"
#include "hostlookup.h"

namespace standin {
namespace {

struct Member {
  CentralEntry entry;
  const std::string& name() const { return entry.name; }
  mode_t unixMode() const {  // 0 when the archive holds no Unix mode
    return entry.system() == 3 ? static_cast<mode_t>(entry.unixMode()) : 0;
  }
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) close(fd_); }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept { std::swap(fd_, o.fd_); return *this; }
  int get() const { return fd_; }
  bool Close() {  // a write can still fail here (a full disk, a network file)
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string Errno() { return std::strerror(errno); }

bool MakeTargetDirectory(const std::string& path) {
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (!partial.empty() && mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Enters `parts` below `dir`, making what is missing; a component that is a
// link or not a directory stops it.
Fd EnterDirectories(int dir, const std::vector<std::string>& parts, size_t count, std::string& why) {
  Fd current(dup(dir));
  for (size_t i = 0; i < count && current.ok(); ++i) {
    const char* part = parts[i].c_str();
    if (mkdirat(current.get(), part, 0777) != 0 && errno != EEXIST) {
      why = "cannot create directory " + parts[i] + ": " + Errno();
      return Fd();
    }
    int next = openat(current.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      why = errno == ELOOP || errno == ENOTDIR
                ? parts[i] + " is in the way (a link or a file, not a directory)"
                : "cannot enter directory " + parts[i] + ": " + Errno();
      return Fd();
    }
    current = Fd(next);
  }
  return current;
}

// A fresh name in `dir` for writing before the rename into place.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".pkunzip-%d-%u", static_cast<int>(getpid()), counter++);
  return name;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

class Extractor {
 public:
  Extractor(ZipReader& reader, const std::string& archive, int target, const std::string& targetPath,
            const ExtractRequest& request)
      : reader_(reader), archive_(archive), target_(target), targetPath_(targetPath), request_(request) {}
  ~Extractor() {
    if (zip_) zip_discard(zip_);
  }

  // True when the member was handled as asked (also when rightly skipped).
  bool Extract(const Member& m) {
    std::vector<std::string> parts;
    std::string why;
    // A file is written under the name that the listing shows, so that whoever
    // reads the list finds it, and no control character reaches the disk.
    std::string removed;
    if (!SplitMemberName(Printable(m.name()), parts, why, Backslash::PartOfName, &removed))
      return Refuse(m, why);
    bool isDir = m.name().back() == '/' || m.name().back() == '\\' || S_ISDIR(m.unixMode());
    bool isLink = S_ISLNK(m.unixMode());
    if (!request_.restoreDirs) {
      if (isDir) return true;  // flat: a directory leaves nothing behind
      parts.erase(parts.begin(), parts.end() - 1);
    }
    if (!removed.empty()) SayRemoved(m, parts, removed);
    int dir = Directory(parts, isDir ? parts.size() : parts.size() - 1, why);
    if (dir < 0) return Refuse(m, why);
    if (isDir) return true;

    const std::string& leaf = parts.back();
    struct stat existing;
    if (fstatat(dir, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(existing.st_mode)) return Refuse(m, "a directory of that name is in the way");
      if (request_.newerOnly) {
        if (m.entry.modified() <= existing.st_mtime + 1) {
          std::printf("   skipping: %s (not newer)\n", Printable(m.name()).c_str());
          return true;
        }
      } else if (!request_.overwrite) {
        std::printf("   skipping: %s (exists)\n", Printable(m.name()).c_str());
        return true;
      }
    }
    if (m.entry.flags & kFlagEncrypted) return Refuse(m, "encrypted, no password given");
    return isLink ? WriteLink(m, dir, leaf) : WriteFile(m, dir, leaf);
  }

 private:
  // The directory that holds a member; members come grouped by directory,
  // so the last one entered is kept.
  int Directory(const std::vector<std::string>& parts, size_t count, std::string& why) {
    std::vector<std::string> wanted(parts.begin(), parts.begin() + static_cast<long>(count));
    if (!lastDir_.ok() || wanted != lastParts_) {
      lastDir_ = EnterDirectories(target_, parts, count, why);
      lastParts_ = lastDir_.ok() ? std::move(wanted) : std::vector<std::string>{};
    }
    return lastDir_.get();
  }

  // A name that would have led out lands inside the target; the user is told.
  void SayRemoved(const Member& m, const std::vector<std::string>& parts,
                  const std::string& removed) {
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    Say("Warning: " + Printable(m.name()) + ": extracted as " + path + ", " + removed +
        " removed");
  }

  bool Refuse(const Member& m, const std::string& why) {
    Say("refused " + Printable(m.name()) + ": " + why);
    return false;
  }

  // The temporary file's path from here, for removal if a signal stops the run.
  std::string HostPath(const std::string& temp) const {
    std::string path = targetPath_;
    for (const std::string& part : lastParts_) path += "/" + part;
    return path + "/" + temp;
  }

  bool Fail(const Member& m, int dir, const std::string& temp, const std::string& why) {
    if (!temp.empty()) {
      unlinkat(dir, temp.c_str(), 0);
      ForgetTemporary(HostPath(temp));
    }
    Say("cannot extract " + Printable(m.name()) + ": " + why);
    return false;
  }

  // The member's data into the link target or the file; verified by its CRC.
  bool ReadMember(const Member& m, std::string* into, int fd, std::string& why) {
    bool tooLong = false;
    auto sink = [&](const char* data, size_t size) {
      if (!into) return WriteAll(fd, data, size);
      if (into->size() + size > 4096) {
        tooLong = true;
        return false;
      }
      into->append(data, size);
      return true;
    };
    auto restart = [&]() {
      if (into) {
        into->clear();
        return true;
      }
      return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
    };
    bool unsupported = false;
    if (reader_.ReadData(m.entry, sink, restart, why, unsupported)) return true;
    if (tooLong) why = "link target too long";
    if (!unsupported) return false;
    return ReadWithLibzip(m, sink, why);
  }

  // Methods other than storing and deflating, where libzip knows them.
  template <typename Sink>
  bool ReadWithLibzip(const Member& m, const Sink& sink, std::string& why) {
    if (!zip_) {
      OpenedArchive opened = OpenForReading(archive_);
      zip_ = opened.zip;
      if (!zip_) return false;
    }
    zip_file_t* file = zip_fopen_index(zip_, m.entry.index, 0);
    if (!file) {
      why = zip_strerror(zip_);
      return false;
    }
    bool ok = true;
    for (;;) {
      zip_int64_t n = zip_fread(file, buffer_, sizeof buffer_);
      if (n < 0) {
        why = zip_file_strerror(file);
        ok = false;
        break;
      }
      if (n == 0) break;
      if (!sink(buffer_, static_cast<size_t>(n))) {
        why = Errno();
        ok = false;
        break;
      }
    }
    zip_fclose(file);  // the CRC check, for members read to the end
    return ok;
  }

  bool WriteFile(const Member& m, int dir, const std::string& leaf) {
    std::string temp = TemporaryName();
    // The stored permissions, never set-id bits, and never so few that the
    // owner could not read or replace the file.
    mode_t mode = m.unixMode() ? ((m.unixMode() & 0777) | S_IRUSR | S_IWUSR) : 0666;
    Fd out;
    {
      HeldSignals held;  // made and registered as one step
      out = Fd(openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      if (out.ok()) RegisterTemporary(HostPath(temp));
    }
    if (!out.ok()) return Fail(m, dir, "", Errno());
    std::string why;
    if (!ReadMember(m, nullptr, out.get(), why)) return Fail(m, dir, temp, why);
    {
      time_t when = static_cast<time_t>(m.entry.modified());
      struct timespec times[2] = {{when, 0}, {when, 0}};
      futimens(out.get(), times);
    }
    if (!out.Close()) return Fail(m, dir, temp, Errno());
    {
      HeldSignals held;
      if (renameat(dir, temp.c_str(), dir, leaf.c_str()) != 0) return Fail(m, dir, temp, Errno());
      ForgetTemporary(HostPath(temp));
    }
    std::printf("  inflating: %s\n", Printable(m.name()).c_str());
    return true;
  }

  bool WriteLink(const Member& m, int dir, const std::string& leaf) {
    std::string target, why;
    if (!ReadMember(m, &target, -1, why)) return Fail(m, dir, "", why);
    if (!IsContainedLinkTarget(target))
      return Refuse(m, "link to " + Printable(target) + " could lead outside the target");
    std::string temp = TemporaryName();
    HeldSignals held;  // the link's temporary name lasts only these two calls
    if (symlinkat(target.c_str(), dir, temp.c_str()) != 0) return Fail(m, dir, "", Errno());
    if (renameat(dir, temp.c_str(), dir, leaf.c_str()) != 0) return Fail(m, dir, temp, Errno());
    std::printf("    linking: %s -> %s\n", Printable(m.name()).c_str(), Printable(target).c_str());
    return true;
  }

  ZipReader& reader_;
  std::string archive_;
  zip_t* zip_ = nullptr;  // opened only for a method of its own
  int target_;
  std::string targetPath_;
  Fd lastDir_;
  std::vector<std::string> lastParts_;
  const ExtractRequest& request_;
  char buffer_[1 << 16];
};

}  // namespace

int ExtractArchive(const ExtractRequest& request) {
  std::string path = dosrules::LookUpHostPath(request.archive);
  ZipReader reader;
  bool missing = access(path.c_str(), F_OK) != 0;
  if (missing || !reader.Open(path)) {
    Say((missing ? "cannot find archive " : "not a usable ZIP archive: ") + Printable(request.archive) +
        (missing ? "" : " (" + reader.error() + ")"));
    return kExitBadArchive;
  }
  // The members to extract, chosen as the directory streams by; only
  // those are kept.
  MemberSelector selector(request.filespecs);
  CentralEntry entry;
  uint64_t count = 0;
  while (reader.Next(entry)) selector.Offer(count++, entry.name);
  if (!reader.error().empty()) {
    Say("not a usable ZIP archive: " + Printable(request.archive) + " (" + reader.error() + ")");
    return kExitBadArchive;
  }
  std::vector<bool> chosen(count, request.filespecs.empty());
  for (size_t f = 0; f < selector.size(); ++f) {
    const std::vector<size_t>& picked = selector.Chosen(f);
    if (picked.empty()) {
      Say("no member matches " + Printable(selector.filespec(f)) + "; nothing was extracted");
      return kExitBadCommand;
    }
    for (size_t i : picked) chosen[i] = true;
  }

  std::string target = dosrules::LookUpHostPath(request.target);
  if (!MakeTargetDirectory(target)) {
    Say("cannot make target directory " + Printable(request.target) + ": " + Errno());
    return kExitWriteFailed;
  }
  Fd targetFd(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!targetFd.ok() || faccessat(targetFd.get(), ".", W_OK, 0) != 0) {
    Say("cannot write into " + Printable(request.target) + ": " + Errno());
    return kExitWriteFailed;
  }

  Extractor extractor(reader, path, targetFd.get(), target, request);
  size_t failed = 0;
  reader.Rewind();
  while (reader.Next(entry))
    if (chosen[entry.index] && !extractor.Extract(Member{entry})) ++failed;
  std::fflush(stdout);
  if (!reader.notes().empty()) Say(reader.notes().Line());
  if (failed) {
    Say(std::to_string(failed) + (failed == 1 ? " member was" : " members were") + " not extracted");
    return kExitPartly;
  }
  return kExitOk;
}

}  // namespace standin
