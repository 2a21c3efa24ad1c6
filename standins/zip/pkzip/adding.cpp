// Adding, freshening and updating. Nothing is changed unless every file
// file pattern found something and every file is readable; the new archive
// is written beside the old and renamed over it (libzip), and sources are
// deleted for -m only once that archive is on the disk and holds them.
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "../core/archive.h"
#include "../core/dosmatch.h"
#include "../core/hostpath.h"
#include "../core/report.h"
#include "zipper.h"

namespace standin {
namespace {

struct Planned {
  FoundFile file;
  std::string stored;
  zip_int64_t existing = -1;  // index of the member it replaces
};

// DOS times have two-second steps, so a file only counts as newer when it
// is more than that ahead of the member.
bool IsNewer(const struct stat& file, zip_t* zip, zip_int64_t index) {
  zip_stat_t st;
  if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_MTIME))
    return true;
  return file.st_mtime > st.mtime + 1;
}

const char* Verb(AddMode mode, bool replacing) {
  if (mode == AddMode::Freshen) return "freshening";
  if (replacing) return "  updating";
  return "    adding";
}

// At the normal level libzip keeps whichever of deflated and stored is
// smaller (small files grow when deflated); other levels are taken as asked.
zip_int32_t Method(int level) {
  if (level == 0) return ZIP_CM_STORE;
  if (level == 6) return ZIP_CM_DEFAULT;
  return ZIP_CM_DEFLATE;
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
  OpenedArchive check = OpenForReading(archive);
  if (!check.zip) {
    Say("archive could not be read back (" + check.error + "); no source was deleted");
    return kExitWriteFailed;
  }
  std::unordered_map<std::string, zip_int64_t> members;
  zip_int64_t count = zip_get_num_entries(check.zip, 0);
  for (zip_int64_t i = 0; i < count; ++i)
    members.emplace(MemberName(check.zip, static_cast<zip_uint64_t>(i)), i);
  int result = kExitOk;
  for (const Planned& p : moved) {
    zip_stat_t st;
    auto member = members.find(p.stored);
    zip_int64_t index = member == members.end() ? -1 : member->second;
    struct stat now;
    bool held = index >= 0 && zip_stat_index(check.zip, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
                static_cast<off_t>(st.size) == p.file.info.st_size;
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
  zip_discard(check.zip);
  return result;
}

}  // namespace

int AddToArchive(const AddRequest& request) {
  if (request.filespecs.empty()) {
    Say("no files named to add");
    return kExitBadCommand;
  }
  std::vector<FoundFile> files;
  for (const std::string& filespec : request.filespecs) {
    std::vector<FoundFile> found = ExpandSpec(filespec, request.recurse);
    if (found.empty()) {
      Say("no files match " + Printable(filespec) + "; nothing was changed");
      return kExitBadCommand;
    }
    for (FoundFile& f : found) files.push_back(std::move(f));
  }

  struct stat archiveInfo;
  std::string archivePath = ResolveCase(request.archive);
  bool archiveExists = stat(archivePath.c_str(), &archiveInfo) == 0;
  if (request.mode == AddMode::Freshen && !archiveExists) {
    Say("cannot freshen " + Printable(request.archive) + ": no such archive");
    return kExitBadArchive;
  }
  OpenedArchive opened = OpenForChange(archivePath, true);
  if (!opened.zip) {
    Say("cannot open " + Printable(request.archive) + ": " + opened.error);
    return kExitBadArchive;
  }
  zip_t* zip = opened.zip;

  std::unordered_map<std::string, zip_int64_t> members;
  zip_int64_t count = zip_get_num_entries(zip, 0);
  members.reserve(static_cast<size_t>(count) + files.size());
  for (zip_int64_t i = 0; i < count; ++i)
    members.emplace(MemberName(zip, static_cast<zip_uint64_t>(i)), i);

  // Work out everything first, so that a bad file stops the run before the
  // archive is touched.
  std::vector<Planned> plan;
  std::unordered_map<std::string, FoundFile> taken;  // stored name -> its source
  for (FoundFile& f : files) {
    if (archiveExists && SameFile(f.info, archiveInfo)) continue;  // never the archive itself
    Planned p{std::move(f), {}, -1};
    p.stored = StoredName(p.file.path, request.storePaths);
    if (p.stored.empty()) {
      Say("cannot store " + Printable(p.file.path) + " under a relative name; nothing was changed");
      zip_discard(zip);
      return kExitBadCommand;
    }
    const std::string& key = p.stored;
    auto [it, fresh] = taken.emplace(key, p.file);
    if (!fresh) {
      if (SameFile(it->second.info, p.file.info)) continue;  // named twice on the command line
      Say(Printable(it->second.path) + " and " + Printable(p.file.path) + " would both be stored as " +
          Printable(p.stored) + "; nothing was changed");
      zip_discard(zip);
      return kExitBadCommand;
    }
    if (access(p.file.path.c_str(), R_OK) != 0) {
      Say("cannot read " + Printable(p.file.path) + "; nothing was changed");
      zip_discard(zip);
      return kExitBadCommand;
    }
    auto member = members.find(key);
    if (member != members.end()) p.existing = member->second;
    bool wanted = request.mode == AddMode::Add ||
                  (p.existing >= 0 && IsNewer(p.file.info, zip, p.existing)) ||
                  (request.mode == AddMode::Update && p.existing < 0);
    if (wanted) plan.push_back(std::move(p));
  }
  if (plan.empty()) {
    zip_discard(zip);
    Say(request.mode == AddMode::Add ? "nothing to add" : "no file is newer than its member; nothing to do");
    return kExitOk;
  }

  for (const Planned& p : plan) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(p.file.path.c_str(), 0, -1, &error);
    zip_int64_t index = -1;
    if (source) {
      if (p.existing >= 0) {
        if (zip_file_replace(zip, static_cast<zip_uint64_t>(p.existing), source, 0) == 0) index = p.existing;
      } else {
        index = zip_file_add(zip, p.stored.c_str(), source, ZIP_FL_ENC_GUESS);
      }
      if (index < 0) zip_source_free(source);
    }
    zip_error_fini(&error);
    if (index < 0 ||
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), Method(request.level),
                                 static_cast<zip_uint32_t>(request.level)) != 0) {
      Say("cannot add " + Printable(p.file.path) + ": " + zip_strerror(zip) + "; nothing was changed");
      zip_discard(zip);
      return kExitWriteFailed;
    }
  }

  if (zip_close(zip) != 0) {
    Say("cannot write " + Printable(request.archive) + ": " + zip_strerror(zip) +
        "; the archive was not changed");
    zip_discard(zip);
    return kExitWriteFailed;
  }
  for (const Planned& p : plan)
    std::printf("%s: %s\n", Verb(request.mode, p.existing >= 0), Printable(p.stored).c_str());
  std::fflush(stdout);
  if (!request.move) return kExitOk;
  return RemoveMovedSources(opened.path, plan);
}

}  // namespace standin
