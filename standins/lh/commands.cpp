/*
 * Carries out the list, add, move, delete and extract commands on an LZH archive. Each command
 * first resolves the archive's path with FindArchive, then walks its members through an
 * ArchiveReader. Listing and extracting work member by member as headers are read, while adding
 * and deleting collect the entries first and decide the fate of each before anything is written.
 * Those two then hand ReplaceArchive a callback that copies the kept members raw from the old
 * archive into a new one. The reader must therefore outlive that call. Sources of a move are
 * removed only after the new archive is in place.
 */
#include "commands.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <unordered_map>

#include "dosnames.h"
#include "extractor.h"
#include "hostlookup.h"
#include "listingformat.h"
#include "lzhreader.h"
#include "lzhwriter.h"
#include "sources.h"
#include "stopsignals.h"

namespace lh {
namespace {

constexpr int kFailure = 1;

struct Opened {
  std::string path;  // as found on disk
  bool exists = false;
  struct stat st {};
};

// A missing archive is not an error here: exists stays false and path keeps the looked-up name,
// which is where AddToArchive creates the new archive.
Opened FindArchive(const std::string& given) {
  Opened a;
  a.path = dosrules::LookUpHostPath(given);
  a.exists = ::stat(a.path.c_str(), &a.st) == 0;
  // The new archive replaces the file a link points at, not the link.
  if (a.exists) {
    if (char* real = ::realpath(a.path.c_str(), nullptr)) {
      a.path = real;
      std::free(real);
    }
  }
  return a;
}

// Returns false when the walk stops early, even if some entries were collected. Add and delete
// then give up, since rewriting from a partial list would lose the members that were not reached.
bool ReadEntries(ArchiveReader& reader, const std::string& path, std::vector<Entry>* entries, std::string* error) {
  if (!reader.OpenFile(path) || !reader.ForEach([&](const Entry& e) {
        entries->push_back(e);
        return true;
      })) {
    *error = path + ": " + reader.Error();
    return false;
  }
  return true;
}

// Gives "." for "a.lzh", "/" for "/a.lzh" and "/x" for "/x/a.lzh".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a new archive beside the old one and renames it over the old only
// when every byte is on the disk; on any failure the old archive is as it was.
bool ReplaceArchive(const Opened& archive, const std::function<bool(ArchiveWriter&, std::string*)>& fill,
                    std::string* error) {
  // The temporary file goes in the archive's own directory because rename cannot move a file
  // across file systems.
  std::string dir = DirectoryOf(archive.path);
  std::string tmpl = dir + "/.lh-new-XXXXXX";
  // The template needs a writable, NUL-terminated buffer; the name is read back from it once the
  // file is created.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back(0);
  int fd = TemporaryFile::CreateFromTemplate(name.data());
  if (fd < 0) {
    *error = "cannot write in " + dir + ": " + std::strerror(errno);
    return false;
  }
  const std::string tmp = name.data();
  ArchiveWriter writer;
  writer.Attach(fd);
  // From here on ok guards each step: once it is false, later steps neither run the rename nor
  // overwrite the first reason stored in error.
  bool ok = fill(writer, error);
  if (ok && !writer.Finish()) {
    ok = false;
    *error = writer.Error();
  }
  // An existing archive passes its permission bits on to its replacement. A new one gets 0666 less
  // the umask, so 0644 under a umask of 022.
  mode_t mode = archive.exists ? (archive.st.st_mode & 07777) : 0666;
  if (!archive.exists) {
    // umask can be read only by setting it, so it is cleared for a moment and put straight back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd, mode);
  // Some file systems report a failed write only at close, so this result has to be checked before
  // the rename.
  if (::close(fd) != 0 && ok) {
    ok = false;
    *error = std::string("cannot write the new archive: ") + std::strerror(errno);
  }
  if (ok && ::rename(tmp.c_str(), archive.path.c_str()) != 0) {
    ok = false;
    *error = "cannot replace " + archive.path + ": " + std::strerror(errno);
  }
  // Also reached when the rename itself failed, so that no temporary file is left beside the
  // archive.
  if (!ok) ::unlink(tmp.c_str());
  TemporaryFile::Forget();
  if (!ok) {
    if (error->empty()) *error = writer.Error().empty() ? "cannot write the new archive" : writer.Error();
    return false;
  }
  // Syncing the directory makes the rename itself durable. Failure is ignored because the new
  // archive is already in place by now.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// A source file's bytes, mapped when large.
class SourceData {
 public:
  // Call Unmap before loading again: data() prefers a mapping over the buffer, and munmap needs
  // the size_ that belongs to it.
  bool Load(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      *error = "cannot read " + path + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    bool ok = true;
    // An empty file has to take the buffer branch, since mmap rejects a length of zero; there the
    // read loop simply does not run.
    if (size_ >= kMapFrom) {
      void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (p == MAP_FAILED) ok = false;
      else mapped_ = static_cast<const uint8_t*>(p);
    } else {
      buffer_.resize(size_);
      size_t done = 0;
      while (ok && done < size_) {
        ssize_t n = ::read(fd, buffer_.data() + done, size_ - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 means the file ended before the size fstat gave, so the load fails rather
        // than pass on a partly filled buffer.
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
      }
    }
    if (!ok) *error = "cannot read " + path + ": " + std::strerror(errno);
    ::close(fd);
    return ok;
  }
  ~SourceData() { Unmap(); }
  void Unmap() {
    if (mapped_) ::munmap(const_cast<uint8_t*>(mapped_), size_);
    mapped_ = nullptr;
  }
  const uint8_t* data() const { return mapped_ ? mapped_ : buffer_.data(); }
  size_t size() const { return size_; }

 private:
  static constexpr size_t kMapFrom = 1 << 20;
  std::vector<uint8_t> buffer_;
  const uint8_t* mapped_ = nullptr;
  size_t size_ = 0;
};

NewMember MemberFor(const Source& s) {
  NewMember m;
  m.name = s.stored;
  m.mtime = static_cast<uint32_t>(s.st.st_mtime);
  // Sixteen bits hold the file type together with the permissions, as in 0100644 for a regular
  // file.
  m.mode = static_cast<uint16_t>(s.st.st_mode);
  m.uid = static_cast<uint16_t>(s.st.st_uid);
  m.gid = static_cast<uint16_t>(s.st.st_gid);
  return m;
}

void RemoveMovedSources(const std::vector<Source>& stored, int* failures) {
  // Files first, then directories deepest first; a directory that still
  // holds something the add did not take stays.
  for (const Source& s : stored) {
    if (S_ISDIR(s.st.st_mode)) continue;
    if (::unlink(s.path.c_str()) != 0) {
      std::printf("Error: cannot remove %s after moving it: %s\n", s.path.c_str(), std::strerror(errno));
      ++*failures;
    }
  }
  // Walking backwards reaches a subdirectory before its parent when stored lists the parent first.
  // rmdir refuses a directory that is not empty, and that is not counted as a failure.
  for (auto it = stored.rbegin(); it != stored.rend(); ++it)
    if (S_ISDIR(it->st.st_mode)) ::rmdir(it->path.c_str());
}

}  // namespace

int Fail(const std::string& reason) {
  std::printf("Error: %s\n", reason.c_str());
  std::fflush(stdout);
  return kFailure;
}

// Each member is printed as its header is read, so memory stays flat
// however many members there are. What a damaged archive still shows is
// listed, and the damage reported after the rule that closes the listing;
// an archive that shows nothing is only reported.
int ListArchive(const CommandLine& line) {
  Opened archive = FindArchive(line.archive);
  if (!archive.exists) return Fail("cannot open " + line.archive + ": no such archive");
  ArchiveReader reader;
  if (!reader.OpenFile(archive.path)) return Fail(archive.path + ": " + reader.Error());
  bool started = false;
  // Prints the heading once, at the first entry, so that an archive failing before any entry
  // yields only the error.
  auto start = [&] {
    if (started) return;
    started = true;
    std::printf("Archive: %s\n\n%s", archive.path.c_str(), ListingHeader().c_str());
  };
  uint64_t total = 0, totalPacked = 0, listed = 0, unreadable = 0;
  bool complete = reader.ForEach([&](const Entry& e) {
    start();
    // An empty name marks a header that could not be read. It is counted whatever names were asked
    // for, and turns the exit code into a failure after the listing.
    if (e.name.empty()) {
      ++unreadable;
      return true;
    }
    bool chosen = line.names.empty();
    for (const std::string& p : line.names) chosen = chosen || MemberMatches(p, e.name);
    if (!chosen) return true;
    std::fputs(MemberLine({e.size, e.packed, e.method, e.mtime, e.name}).c_str(), stdout);
    total += e.size;
    totalPacked += e.packed;
    ++listed;
    return true;
  });
  if (!complete && !started) return Fail(archive.path + ": " + reader.Error());
  // Needed for an archive without entries, which still gets its heading and zero totals.
  start();
  std::fputs(ListingRule().c_str(), stdout);
  std::fputs(TotalsLine(total, totalPacked, listed).c_str(), stdout);
  if (!complete) return Fail(archive.path + ": " + reader.Error());
  if (unreadable) return Fail(std::to_string(unreadable) + " damaged member header(s) skipped");
  std::fflush(stdout);
  return 0;
}

int AddToArchive(const CommandLine& line) {
  if (line.names.empty()) return Fail("no files named to add");
  Opened archive = FindArchive(line.archive);
  if (archive.exists && S_ISDIR(archive.st.st_mode)) return Fail(archive.path + " is a directory");
  ArchiveReader reader;
  std::vector<Entry> entries;
  std::string error;
  if (archive.exists && !ReadEntries(reader, archive.path, &entries, &error)) return Fail(error);

  std::vector<Source> sources;
  if (!CollectSources(line.names, line.recurse, archive.exists ? &archive.st : nullptr, &sources, &error))
    return Fail(error);

  // Members keep their places; a file of exactly the same name replaces its
  // member there (with /m only when the file is newer), the others follow in
  // order. Where an old archive holds one name twice, the replacement takes
  // the first place and the copies after it go, so no name is left twice.
  std::unordered_map<std::string, std::vector<size_t>> byName;
  for (size_t e = 0; e < entries.size(); ++e) byName[entries[e].name].push_back(e);
  // For each old entry, the index of the source that takes its place, or -1 to keep the entry.
  std::vector<int> replacement(entries.size(), -1);
  std::vector<bool> dropped(entries.size(), false);
  std::vector<bool> appended(sources.size(), true), replaces(sources.size(), false);
  for (size_t s = 0; s < sources.size(); ++s) {
    auto found = byName.find(sources[s].stored);
    if (found == byName.end()) continue;
    appended[s] = false;
    const std::vector<size_t>& same = found->second;
    bool newer = true;
    // With /m the file must be newer than each copy of the name, and an equal time does not count.
    // A file from time 100 against copies from 90 and 100 is skipped.
    for (size_t e : same) newer = newer && !(line.newerOnly && sources[s].st.st_mtime <= entries[e].mtime);
    if (!newer) continue;
    // If the name is held by entries 2 and 5, source 0 gives replacement[2] = 0 and dropped[5] =
    // true.
    replacement[same.front()] = static_cast<int>(s);
    for (size_t i = 1; i < same.size(); ++i) dropped[same[i]] = true;
    replaces[s] = true;
  }
  // Holds just the sources that will be written. RemoveMovedSources works from this list, so a
  // file skipped by /m stays on disk.
  std::vector<Source> stored;
  for (size_t s = 0; s < sources.size(); ++s)
    if (appended[s] || replaces[s]) stored.push_back(sources[s]);
  // Returning here leaves the archive file untouched.
  if (stored.empty()) {
    std::printf("Nothing to add: the archive's members are up to date.\n");
    return 0;
  }

  SourceData data;
  // Writes one source as a member. Directories are added without an "Added:" line, and a file's
  // mapping is released before the next one is loaded.
  auto addSource = [&](ArchiveWriter& w, const Source& s, std::string* err) {
    if (S_ISDIR(s.st.st_mode)) return w.AddDirectory(MemberFor(s)) || (*err = w.Error(), false);
    if (!data.Load(s.path, err)) return false;
    bool ok = w.AddFile(MemberFor(s), data.data(), data.size());
    data.Unmap();
    if (!ok) *err = w.Error();
    std::printf("%s %s\n", ok ? "Added:" : "Failed:", s.stored.c_str());
    return ok;
  };
  bool written = ReplaceArchive(archive, [&](ArchiveWriter& w, std::string* err) {
    std::string raw;
    for (size_t e = 0; e < entries.size(); ++e) {
      if (dropped[e]) continue;
      if (replacement[e] >= 0) {
        if (!addSource(w, sources[replacement[e]], err)) return false;
      } else {
        if (!reader.ReadRaw(entries[e], &raw)) return (*err = reader.Error(), false);
        if (!w.CopyRaw(reinterpret_cast<const uint8_t*>(raw.data()), raw.size())) return (*err = w.Error(), false);
      }
    }
    // New names follow only after the old entries have been gone through, which keeps existing
    // members in their places.
    for (size_t s = 0; s < sources.size(); ++s)
      if (appended[s] && !addSource(w, sources[s], err)) return false;
    return true;
  }, &error);
  if (!written) return Fail(error);

  int failures = 0;
  // The archive has already been replaced, so a source that cannot be removed changes the exit
  // code but not the stored members.
  if (line.command == 'M') RemoveMovedSources(stored, &failures);
  std::printf("%zu file%s stored in %s\n", stored.size(), stored.size() == 1 ? "" : "s", archive.path.c_str());
  std::fflush(stdout);
  return failures ? kFailure : 0;
}

int DeleteFromArchive(const CommandLine& line) {
  if (line.names.empty()) return Fail("no members named to delete");
  Opened archive = FindArchive(line.archive);
  if (!archive.exists) return Fail("cannot open " + line.archive + ": no such archive");
  ArchiveReader reader;
  std::vector<Entry> entries;
  std::string error;
  if (!ReadEntries(reader, archive.path, &entries, &error)) return Fail(error);
  std::vector<bool> gone(entries.size(), false);
  // A pattern without a match ends the command before anything is written, even if earlier
  // patterns matched. A member matched by two patterns is flagged, and later counted, once.
  for (const std::string& p : line.names) {
    bool any = false;
    for (size_t e = 0; e < entries.size(); ++e)
      if (MemberMatches(p, entries[e].name)) gone[e] = any = true;
    if (!any) return Fail("no member matches " + p);
  }
  bool written = ReplaceArchive(archive, [&](ArchiveWriter& w, std::string* err) {
    std::string raw;
    for (size_t e = 0; e < entries.size(); ++e) {
      if (gone[e]) continue;
      if (!reader.ReadRaw(entries[e], &raw)) return (*err = reader.Error(), false);
      if (!w.CopyRaw(reinterpret_cast<const uint8_t*>(raw.data()), raw.size())) return (*err = w.Error(), false);
    }
    return true;
  }, &error);
  if (!written) return Fail(error);
  int count = 0;
  // Reported only now, because until the replacement succeeds nothing has been deleted.
  for (size_t e = 0; e < entries.size(); ++e)
    if (gone[e]) {
      std::printf("Deleted: %s\n", entries[e].name.c_str());
      ++count;
    }
  std::printf("%d member%s deleted from %s\n", count, count == 1 ? "" : "s", archive.path.c_str());
  std::fflush(stdout);
  return 0;
}

int ExtractFromArchive(const CommandLine& line) {
  Opened archive = FindArchive(line.archive);
  if (!archive.exists) return Fail("cannot open " + line.archive + ": no such archive");
  // The first name is the target directory and the rest are patterns; with a target alone, or no
  // names, the whole archive is extracted.
  std::string target = line.names.empty() ? "." : dosrules::LookUpHostPath(line.names[0]);
  std::vector<std::string> patterns;
  if (line.names.size() > 1) patterns.assign(line.names.begin() + 1, line.names.end());

  ArchiveReader reader;
  if (!reader.OpenFile(archive.path)) return Fail(archive.path + ": " + reader.Error());
  Extractor extractor(target, line.recurse, line.overwrite);
  std::string error;
  if (!extractor.Open(&error)) return Fail(error);
  std::vector<bool> used(patterns.size(), false);
  int failures = 0;
  bool complete = reader.ForEach([&](const Entry& e) {
    bool chosen = patterns.empty();
    // The loop does not stop at the first match, so each overlapping pattern is marked used and
    // none is later reported as unmatched.
    for (size_t p = 0; p < patterns.size(); ++p)
      if (MemberMatches(patterns[p], e.name)) chosen = used[p] = true;
    if (!chosen) return true;
    std::string why;
    std::string note;
    if (extractor.Extract(e, reader, &why, &note)) {
      if (!note.empty()) std::printf("Warning: %s\n", note.c_str());
      if (e.kind != Entry::kDirectory) std::printf("Extracted: %s\n", e.name.c_str());
    } else {
      std::printf("Error: %s\n", why.c_str());
      ++failures;
    }
    // Going on after a failed member lets the others still be extracted; the failure shows in the
    // exit code.
    return true;
  });
  if (!complete) {
    std::printf("Error: %s: %s\n", archive.path.c_str(), reader.Error().c_str());
    ++failures;
  }
  for (size_t p = 0; p < patterns.size(); ++p)
    if (!used[p]) {
      std::printf("Error: no member matches %s\n", patterns[p].c_str());
      ++failures;
    }
  std::printf("%d member%s extracted to %s\n", extractor.Extracted(), extractor.Extracted() == 1 ? "" : "s",
              target.c_str());
  std::fflush(stdout);
  return failures ? kFailure : 0;
}

}  // namespace lh
