// Adding, freshening and updating. Nothing is changed unless every file
// pattern found something and every file is readable; the new archive is
// written beside the old and renamed over it, the old members copied as they
// are and the new ones compressed on the way, and sources are deleted for -m
// only once that archive is on the disk and holds them. The old directory
// streams through (once to find the members being replaced, once to copy),
// so memory holds the files being added, not the members.
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "../core/archive.h"
#include "../core/hostpath.h"
#include "../core/report.h"
#include "../core/zipformat.h"
#include "../core/zipwriter.h"
#include "zipper.h"
#include "hostlookup.h"

namespace standin {
namespace {

struct Planned {
  FoundFile file;
  std::string stored;
  int64_t existing = -1;         // index of the member it replaces
  int64_t existingModified = 0;  // that member's time
};

// DOS times have two-second steps, so a file only counts as newer when it
// is more than that ahead of the member.
bool IsNewer(const struct stat& file, const Planned& p) { return file.st_mtime > p.existingModified + 1; }

const char* Verb(AddMode mode, bool replacing) {
  if (mode == AddMode::Freshen) return "freshening";
  if (replacing) return "  updating";
  return "    adding";
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Deletes the moved sources once the archive on the disk is known to hold
// them; a source that changed since it was read is kept.
int RemoveMovedSources(const std::string& archive, const std::vector<Planned>& moved) {
  if (!SyncFileAndDirectory(archive)) {
    Say("archive could not be flushed to disk; no source was deleted");
    return kExitWriteFailed;
  }
  ZipReader check;
  if (!check.Open(archive)) {
    Say("archive could not be read back (" + check.error() + "); no source was deleted");
    return kExitWriteFailed;
  }
  std::unordered_map<std::string, uint64_t> sizes;  // stored name -> size held
  for (const Planned& p : moved) sizes.emplace(p.stored, UINT64_MAX);
  CentralEntry entry;
  while (check.Next(entry)) {
    auto it = sizes.find(entry.rawName);
    if (it != sizes.end() && it->second == UINT64_MAX) it->second = entry.size;
  }
  if (!check.error().empty()) {
    Say("archive could not be read back (" + check.error() + "); no source was deleted");
    return kExitWriteFailed;
  }
  int result = kExitOk;
  for (const Planned& p : moved) {
    struct stat now;
    bool held = sizes[p.stored] == static_cast<uint64_t>(p.file.info.st_size);
    bool unchanged = stat(p.file.path.c_str(), &now) == 0 && SameFile(now, p.file.info) &&
                     now.st_size == p.file.info.st_size && now.st_mtime == p.file.info.st_mtime;
    if (!held || !unchanged) {
      Say("kept " + Printable(p.file.path) + (held ? ": it changed while being added" : ": not found in the archive"));
      result = kExitPartly;
    } else if (unlink(p.file.path.c_str()) != 0) {
      Say("could not delete " + Printable(p.file.path));
      result = kExitPartly;
    }
  }
  return result;
}

int Refuse(const std::string& text, int code) {
  Say(text);
  return code;
}

}  // namespace

int AddToArchive(const AddRequest& request) {
  if (request.filespecs.empty()) return Refuse("no files named to add", kExitBadCommand);
  std::vector<FoundFile> files;
  for (const std::string& filespec : request.filespecs) {
    std::vector<FoundFile> found = ExpandSpec(filespec, request.recurse);
    if (found.empty())
      return Refuse("no files match " + Printable(filespec) + "; nothing was changed", kExitBadCommand);
    for (FoundFile& f : found) files.push_back(std::move(f));
  }

  struct stat archiveInfo;
  std::string archivePath = dosrules::LookUpHostPath(request.archive);
  bool archiveExists = stat(archivePath.c_str(), &archiveInfo) == 0;
  if (request.mode == AddMode::Freshen && !archiveExists)
    return Refuse("cannot freshen " + Printable(request.archive) + ": no such archive", kExitBadArchive);
  if (archiveExists && !S_ISREG(archiveInfo.st_mode))
    return Refuse("cannot open " + Printable(request.archive) + ": not a file", kExitBadArchive);
  // An empty file holds nothing to lose: it becomes a new archive.
  bool hasMembers = archiveExists && archiveInfo.st_size > 0;
  ZipReader reader;
  if (hasMembers && !reader.Open(archivePath))
    return Refuse("cannot open " + Printable(request.archive) + ": " + reader.error(), kExitBadArchive);
  if (hasMembers && reader.leadingBytes() > 0)
    return Refuse("cannot open " + Printable(request.archive) +
                      ": data stands before the archive; it cannot be changed",
                  kExitBadArchive);

  // Work out everything first, so that a bad file stops the run before the
  // archive is touched.
  std::vector<Planned> plan;
  std::unordered_map<std::string, FoundFile> taken;  // stored name -> its source
  for (FoundFile& f : files) {
    if (archiveExists && SameFile(f.info, archiveInfo)) continue;  // never the archive itself
    Planned p{std::move(f), {}, -1, 0};
    p.stored = StoredName(p.file.path, request.storePaths);
    if (p.stored.empty())
      return Refuse("cannot store " + Printable(p.file.path) + " under a relative name; nothing was changed",
                    kExitBadCommand);
    if (p.stored.size() > 0xffff)
      return Refuse("the name " + Printable(p.stored) + " is too long; nothing was changed", kExitBadCommand);
    auto [it, fresh] = taken.emplace(p.stored, p.file);
    if (!fresh) {
      if (SameFile(it->second.info, p.file.info)) continue;  // named twice on the command line
      return Refuse(Printable(it->second.path) + " and " + Printable(p.file.path) +
                        " would both be stored as " + Printable(p.stored) + "; nothing was changed",
                    kExitBadCommand);
    }
    if (access(p.file.path.c_str(), R_OK) != 0)
      return Refuse("cannot read " + Printable(p.file.path) + "; nothing was changed", kExitBadCommand);
    plan.push_back(std::move(p));
  }

  // The members that files replace: a member's own name, exactly.
  if (hasMembers) {
    std::unordered_map<std::string, size_t> byStored;
    for (size_t i = 0; i < plan.size(); ++i) byStored.emplace(plan[i].stored, i);
    CentralEntry entry;
    while (reader.Next(entry)) {
      auto it = byStored.find(entry.rawName);
      if (it == byStored.end()) it = byStored.find(entry.name);
      if (it == byStored.end() || plan[it->second].existing >= 0) continue;
      plan[it->second].existing = static_cast<int64_t>(entry.index);
      plan[it->second].existingModified = entry.modified();
    }
    if (!reader.error().empty())
      return Refuse("cannot open " + Printable(request.archive) + ": " + reader.error(), kExitBadArchive);
  }
  std::vector<Planned> wanted;
  for (Planned& p : plan) {
    bool want = request.mode == AddMode::Add || (p.existing >= 0 && IsNewer(p.file.info, p)) ||
                (request.mode == AddMode::Update && p.existing < 0);
    if (want) wanted.push_back(std::move(p));
  }
  if (wanted.empty()) {
    Say(request.mode == AddMode::Add ? "nothing to add" : "no file is newer than its member; nothing to do");
    return kExitOk;
  }
  std::unordered_map<uint64_t, size_t> replacing;  // member index -> wanted file
  for (size_t i = 0; i < wanted.size(); ++i)
    if (wanted[i].existing >= 0) replacing.emplace(static_cast<uint64_t>(wanted[i].existing), i);

  ArchiveWriter writer;
  std::string why, failed;
  bool ok = writer.Begin(archivePath, why);
  auto add = [&](const Planned& p) {
    if (!writer.AddFile(p.file.path, p.file.info, p.stored, request.level, why)) failed = p.file.path;
    return failed.empty();
  };
  if (ok && hasMembers) {
    writer.SetComment(reader.comment());
    reader.Rewind();
    CentralEntry entry;
    uint64_t spanEnd = 0;
    while (ok && reader.NextWithSpan(entry, spanEnd)) {
      auto it = replacing.find(entry.index);
      ok = it != replacing.end() ? add(wanted[it->second]) : writer.CopyMember(reader, entry, spanEnd, why);
    }
    if (ok && !reader.error().empty()) {
      why = reader.error();
      ok = false;
    }
  }
  for (size_t i = 0; ok && i < wanted.size(); ++i)
    if (wanted[i].existing < 0) ok = add(wanted[i]);
  if (!failed.empty()) {
    Say("cannot add " + Printable(failed) + ": " + why + "; nothing was changed");
    return kExitWriteFailed;
  }
  if (!ok || !writer.Finish(why)) {
    Say("cannot write " + Printable(request.archive) + ": " + why + "; the archive was not changed");
    return kExitWriteFailed;
  }
  for (const Planned& p : wanted)
    std::printf("%s: %s\n", Verb(request.mode, p.existing >= 0), Printable(p.stored).c_str());
  std::fflush(stdout);
  if (!request.move) return kExitOk;
  return RemoveMovedSources(archivePath, wanted);
}

}  // namespace standin
