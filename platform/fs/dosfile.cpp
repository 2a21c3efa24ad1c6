// Dos* calls on files and directories, over the drive map.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "errors.h"
#include "hostfs.h"
#include "hostlookup.h"
#include "hostpath.h"
#include "os2dosfile.h"
#include "unlinkfile.h"
#include "wildcard.h"

namespace os2p::fs {
namespace {

// Answers the Dos* calls on directories, path information and file searches with host calls on the
// directories behind each drive. DosFindFirst splits the path, lists and filters the matching
// entries in one go, and stores them as a Search under a handle. DosFindNext hands out more of
// that stored list, and DosFindClose drops it; Deliver packs the records for both find calls. The
// table of open searches is shared by the whole process and guarded by one mutex. Calls that
// create or delete ask ToHostPath for a path to write to, while queries take the readable one.
void ToDosTime(time_t when, FDATE& date, FTIME& time) {
  struct tm local {};
  localtime_r(&when, &local);
  // DOS dates begin in 1980, which is tm_year 80. Anything earlier becomes midnight on 1 January
  // 1980, as the year field cannot go below zero.
  if (local.tm_year < 80) {
    local = {};
    local.tm_year = 80;
    local.tm_mday = 1;
  }
  // The year is an offset from 1980 in seven bits, so 2024 (tm_year 124) is stored as 44 and years
  // after 2107 stay at 127.
  date.year = static_cast<USHORT>(std::min(local.tm_year - 80, 127));
  date.month = static_cast<USHORT>(local.tm_mon + 1);
  date.day = static_cast<USHORT>(local.tm_mday);
  time.hours = static_cast<USHORT>(local.tm_hour);
  time.minutes = static_cast<USHORT>(local.tm_min);
  // Seconds are kept in steps of two: 59 is stored as 29 and reads back as 58.
  time.twosecs = static_cast<USHORT>(local.tm_sec / 2);
}

// Holds the status as it was when the directory was read, so a later DosFindNext reports that
// state and not the present one.
struct HostEntry {
  std::string name;
  struct stat st {};
  ULONG attributes = 0;
};

ULONG AttributesOf(const std::string& name, const struct stat& st) {
  ULONG attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_DIRECTORY;
  else if (S_ISREG(st.st_mode)) attributes |= FILE_ARCHIVED;
  else attributes |= FILE_SYSTEM;  // devices, pipes and sockets are no files to work on
  // Read-only means that nobody has a write bit: mode 0444 gets the attribute, 0644 does not.
  if ((st.st_mode & 0222) == 0) attributes |= FILE_READONLY;
  // The size test keeps "." from being hidden and the last test does the same for "..", while
  // ".profile" is hidden.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_HIDDEN;
  return attributes;
}

void FillStatus(const struct stat& st, ULONG attributes, FDATE& cDate, FTIME& cTime, FDATE& aDate,
                FTIME& aTime, FDATE& wDate, FTIME& wTime, ULONG& size, ULONG& alloc, ULONG& attr) {
  // The host status has no creation time, so the time of the last write stands in for it.
  ToDosTime(st.st_mtime, cDate, cTime);
  ToDosTime(st.st_atime, aDate, aTime);
  ToDosTime(st.st_mtime, wDate, wTime);
  // The size fields have 32 bits, so a 5 GB file reports 4294967295 instead of a wrapped, much
  // smaller number.
  auto clamp = [](long long v) { return static_cast<ULONG>(std::clamp<long long>(v, 0, 0xFFFFFFFFLL)); };
  bool isDir = (attributes & FILE_DIRECTORY) != 0;
  size = isDir ? 0 : clamp(st.st_size);
  // st_blocks counts units of 512 bytes, so a sparse file can show less allocated than its size.
  alloc = isDir ? 0 : clamp(static_cast<long long>(st.st_blocks) * 512);
  attr = attributes;
}

struct DosLocation {
  char letter = 0;
  std::vector<std::string> parts;      // below the drive root
  std::vector<std::string> hostRoots;  // the drive's roots, writable copy first
};

APIRET Locate(const char* dosPath, DosLocation& where) {
  std::string full;
  APIRET rc = FullDosPath(dosPath, full);
  if (rc != NO_ERROR) return rc;
  where.letter = full[0];
  where.parts.clear();
  std::string part;
  // Starts behind "C:\" and runs one step past the end so that the last part is stored too.
  // "C:\DOCS\*.TXT" gives the parts "DOCS" and "*.TXT".
  for (size_t i = 3; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == '\\') {
      if (!part.empty()) where.parts.push_back(part);
      part.clear();
    } else {
      part += full[i];
    }
  }
  for (const Drive& drive : Drives()) {
    if (drive.letter != where.letter) continue;
    // The overlay must come before the root: ListMatching keeps the first entry it meets under a
    // name, and that has to be the writable one.
    if (!drive.overlay.empty()) where.hostRoots.push_back(drive.overlay);
    where.hostRoots.push_back(drive.root);
  }
  return where.hostRoots.empty() ? ERROR_INVALID_DRIVE : NO_ERROR;
}

// The host directories that hold a DOS directory's entries (several on an overlay drive).
std::vector<std::string> HostDirsOf(const DosLocation& where, size_t depth) {
  std::vector<std::string> dirs;
  // depth tells how many leading parts to follow; DosFindFirst passes one less than all of them to
  // leave out the file pattern.
  std::vector<std::string> parts(where.parts.begin(), where.parts.begin() + depth);
  for (const std::string& root : where.hostRoots) {
    dosrules::HostLookup r = dosrules::LookUpBelow(root, parts);
    struct stat st;
    // A root that holds only part of the path adds nothing. If no root has the whole directory,
    // the empty list tells the caller that the path does not exist.
    if (r.found == parts.size() && stat(r.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      dirs.push_back(r.path);
  }
  return dirs;
}

bool Representable(const std::string& name) {
  // The length limit lets the name fit the one-byte cchName field, and a backslash in a host name
  // would read as a separator in a DOS path.
  return !name.empty() && name.size() < CCHMAXPATHCOMP && name.find('\\') == std::string::npos;
}

std::vector<HostEntry> ListMatching(const std::vector<std::string>& dirs, const std::string& pattern,
                                    bool atRoot) {
  std::map<std::string, HostEntry> byFoldedName;  // the writable copy shadows the installed side
  for (const std::string& dir : dirs) {
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      bool dots = name == "." || name == "..";
      // A drive root has no parent, so "." and ".." are left out there even if the pattern matches
      // them.
      if ((dots && atRoot) || !Representable(name) || !MatchesFileSpec(pattern, name)) continue;
      std::string folded = LowerAscii(name);
      // Names that differ only in case are one name to DOS. "Readme.txt" in the writable copy
      // hides "README.TXT" on the installed side; within one directory the entry read first stays.
      if (byFoldedName.count(folded)) continue;
      HostEntry entry;
      entry.name = name;
      if (stat(JoinHost(dir, name).c_str(), &entry.st) != 0) continue;  // a dangling link
      entry.attributes = AttributesOf(name, entry.st);
      byFoldedName.emplace(folded, std::move(entry));
    }
    closedir(d);
  }
  std::vector<HostEntry> entries;
  for (auto& [folded, entry] : byFoldedName) entries.push_back(std::move(entry));
  return entries;
}

bool Wanted(ULONG attributes, ULONG filter) {
  const ULONG optional = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
  // Hidden, system and directory entries appear only if the filter asks for them. Read-only and
  // archived entries are not held back by this test.
  if ((attributes & optional) & ~(filter & optional)) return false;
  // The second byte of the filter repeats the attribute bits as requirements. With 0x1010 the low
  // byte admits directories and the shifted 0x10 demands the directory bit, so only directories
  // pass.
  ULONG mustHave = (filter >> 8) & (FILE_READONLY | optional | FILE_ARCHIVED);
  return (attributes & mustHave) == mustHave;
}

// A fixed result list and the position of the next entry to hand out; Deliver moves next forward
// only past entries it has written.
struct Search {
  std::vector<HostEntry> entries;
  size_t next = 0;
};

struct Searches {
  std::mutex mutex;
  std::map<HDIR, Search> open;
  // New handles count up from here, which keeps them clear of HDIR_SYSTEM, whose value is 1.
  HDIR nextHandle = 0x100;
};

Searches& TheSearches() {
  // Built on first use, and the language makes that construction happen once even when several
  // threads arrive together.
  static Searches searches;
  return searches;
}

constexpr ULONG kNameOffset = offsetof(FILEFINDBUF3, achName);

ULONG EntrySize(const HostEntry& entry) {
  ULONG size = kNameOffset + static_cast<ULONG>(entry.name.size()) + 1;
  // Rounds up to a multiple of four so that the next record starts aligned: 34 becomes 36, and 36
  // stays 36.
  return (size + 3) & ~3u;
}

// Packs entries from the search into the caller's buffer.
APIRET Deliver(Search& search, PVOID buffer, ULONG cbBuffer, PULONG pcNames) {
  ULONG wanted = *pcNames;
  ULONG given = 0;
  ULONG offset = 0;
  FILEFINDBUF3* previous = nullptr;
  auto* base = static_cast<char*>(buffer);
  while (given < wanted && search.next < search.entries.size()) {
    const HostEntry& entry = search.entries[search.next];
    ULONG size = EntrySize(entry);
    ULONG needed = kNameOffset + static_cast<ULONG>(entry.name.size()) + 1;
    // Tests the unpadded length, because the last record needs no room for padding after it. The
    // offset still advances by the padded size.
    if (offset + needed > cbBuffer) break;
    auto* out = reinterpret_cast<FILEFINDBUF3*>(base + offset);
    std::memset(out, 0, needed);
    FillStatus(entry.st, entry.attributes, out->fdateCreation, out->ftimeCreation,
               out->fdateLastAccess, out->ftimeLastAccess, out->fdateLastWrite,
               out->ftimeLastWrite, out->cbFile, out->cbFileAlloc, out->attrFile);
    out->cchName = static_cast<UCHAR>(entry.name.size());
    std::memcpy(out->achName, entry.name.c_str(), entry.name.size() + 1);
    // A record is linked only once its successor is written, so the last one keeps the zero from
    // memset, which marks the end of the chain.
    if (previous) previous->oNextEntryOffset = static_cast<ULONG>(reinterpret_cast<char*>(out) -
                                                                  reinterpret_cast<char*>(previous));
    previous = out;
    offset += size;
    ++given;
    ++search.next;
  }
  *pcNames = given;
  // Fewer records than asked for still count as success. If not even one fits, the position has
  // not moved, so DosFindNext can be called again with a larger buffer and get the same entry.
  if (given > 0) return NO_ERROR;
  return search.next < search.entries.size() ? ERROR_BUFFER_OVERFLOW : ERROR_NO_MORE_FILES;
}

APIRET StatDos(const char* path, std::string& host, struct stat& st) {
  APIRET rc = ToHostPath(path, host);
  if (rc != NO_ERROR) return rc;
  // ENOTDIR means that a file stands where the path needs a directory, so the path is at fault and
  // not the last name.
  if (stat(host.c_str(), &st) != 0) return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
  return NO_ERROR;
}

}  // namespace

bool MatchesFileSpec(const std::string& pattern, const std::string& name) {
  return dosrules::WildcardMatch(pattern, name, {.questionMarkPads = true});
}

}  // namespace os2p::fs

using namespace os2p::fs;

APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir) {
  if (!pszDir) return ERROR_INVALID_PARAMETER;
  return SetCurrentDirectory(pszDir);
}

APIRET APIENTRY DosQueryCurrentDir(ULONG ulDriveNumber, PBYTE pBuf, PULONG pcbBuf) {
  if (!pcbBuf) return ERROR_INVALID_PARAMETER;
  // Zero stands for the current drive; otherwise 1 is A: and 3 is C:.
  char letter = ulDriveNumber == 0 ? 0 : static_cast<char>('A' + ulDriveNumber - 1);
  if (ulDriveNumber > 26) return ERROR_INVALID_DRIVE;
  std::string dir = CurrentDirectory(letter);
  if (dir.empty()) return ERROR_INVALID_DRIVE;
  // Callers get the directory without the drive and the leading backslash: "C:\DOCS" becomes
  // "DOCS", and a root becomes an empty string.
  std::string rest = dir.substr(3);
  ULONG needed = static_cast<ULONG>(rest.size() + 1);
  // The required size, terminator included, is reported here as well, so a caller can pass no
  // buffer, read the size and call again.
  if (!pBuf || *pcbBuf < needed) {
    *pcbBuf = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(pBuf, rest.c_str(), needed);
  *pcbBuf = needed;
  return NO_ERROR;
}

APIRET APIENTRY DosQueryCurrentDisk(PULONG pulDriveNumber, PULONG pulLogical) {
  if (!pulDriveNumber || !pulLogical) return ERROR_INVALID_PARAMETER;
  *pulDriveNumber = static_cast<ULONG>(CurrentDrive() - 'A' + 1);
  ULONG map = 0;
  // Bit 0 is A:, so a system with just C: and D: gives binary 1100, or 12.
  for (const Drive& drive : Drives()) map |= 1u << (drive.letter - 'A');
  *pulLogical = map;
  return NO_ERROR;
}

APIRET APIENTRY DosSetDefaultDisk(ULONG ulDriveNumber) {
  if (ulDriveNumber < 1 || ulDriveNumber > 26) return ERROR_INVALID_DRIVE;
  return SetCurrentDrive(static_cast<char>('A' + ulDriveNumber - 1));
}

APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf,
                                 ULONG cbInfoBuf) {
  if (!pszPathName || !pInfoBuf) return ERROR_INVALID_PARAMETER;
  // This level works on the name alone and makes no status call on the file, unlike the standard
  // level below.
  if (ulInfoLevel == FIL_QUERYFULLNAME) {
    std::string full;
    APIRET rc = FullDosPath(pszPathName, full);
    if (rc != NO_ERROR) return rc;
    if (full.size() + 1 > cbInfoBuf) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pInfoBuf, full.c_str(), full.size() + 1);
    return NO_ERROR;
  }
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  std::string host;
  struct stat st;
  APIRET rc = StatDos(pszPathName, host, st);
  if (rc != NO_ERROR) return rc;
  auto* status = static_cast<FILESTATUS3*>(pInfoBuf);
  std::memset(status, 0, sizeof *status);
  // The last part of the host path decides the hidden attribute. Without a slash, npos plus 1
  // wraps to 0 and the whole string is used.
  std::string name = host.substr(host.rfind('/') + 1);
  FillStatus(st, AttributesOf(name, st), status->fdateCreation, status->ftimeCreation,
             status->fdateLastAccess, status->ftimeLastAccess, status->fdateLastWrite,
             status->ftimeLastWrite, status->cbFile, status->cbFileAlloc, status->attrFile);
  return NO_ERROR;
}

APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2) {
  if (!pszDirName) return ERROR_INVALID_PARAMETER;
  std::string host;
  APIRET rc = ToHostPath(pszDirName, host, true);
  if (rc != NO_ERROR) return rc;
  std::string full;
  // A full path of three characters is a bare root such as "C:\", which cannot be created.
  if (FullDosPath(pszDirName, full) == NO_ERROR && full.size() == 3) return ERROR_ACCESS_DENIED;
  // For mkdir, ENOENT means that a parent directory is missing, which is a path error in OS/2
  // terms.
  if (mkdir(host.c_str(), 0777) != 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
  return NO_ERROR;
}

APIRET APIENTRY DosDeleteDir(PCSZ pszDirName) {
  if (!pszDirName) return ERROR_INVALID_PARAMETER;
  std::string host;
  APIRET rc = ToHostPath(pszDirName, host, true);
  if (rc != NO_ERROR) return rc;
  if (rmdir(host.c_str()) != 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
  return NO_ERROR;
}

APIRET APIENTRY DosDelete(PCSZ pszFile) {
  if (!pszFile) return ERROR_INVALID_PARAMETER;
  std::string host;
  APIRET rc = ToHostPath(pszFile, host, true);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  // lstat judges a link itself, so a dangling link can still be deleted.
  if (lstat(host.c_str(), &st) != 0) {
    // On the program drive the file may be on the installed side, which is never written.
    std::string readable;
    if (ToHostPath(pszFile, readable) == NO_ERROR && readable != host &&
        lstat(readable.c_str(), &st) == 0)
      return ERROR_ACCESS_DENIED;
    return ERROR_FILE_NOT_FOUND;
  }
  if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  // The read-only attribute protects a file from everyone, root included.
  if (IsReadOnlyFile(host)) return ERROR_ACCESS_DENIED;
  if (UnlinkHostFile(host) != 0) return ErrorFromErrno(errno);
  return NO_ERROR;
}

APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf,
                             ULONG cbBuf, PULONG pcFileNames, ULONG ulInfoLevel) {
  if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0)
    return ERROR_INVALID_PARAMETER;
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  DosLocation where;
  APIRET rc = Locate(pszFileSpec, where);
  if (rc != NO_ERROR) return rc;
  if (where.parts.empty()) return ERROR_NO_MORE_FILES;  // a root is no entry of anything
  std::string pattern = where.parts.back();
  std::vector<std::string> dirs = HostDirsOf(where, where.parts.size() - 1);
  // A missing directory is reported differently from an existing one without matches, which ends
  // as ERROR_NO_MORE_FILES in Deliver.
  if (dirs.empty()) return ERROR_PATH_NOT_FOUND;

  Search search;
  // A single part means that the pattern applies to the drive root itself, as in "C:\*.TXT".
  for (HostEntry& entry : ListMatching(dirs, pattern, where.parts.size() == 1))
    if (Wanted(entry.attributes, flAttribute)) search.entries.push_back(std::move(entry));
  std::sort(search.entries.begin(), search.entries.end(), [](const HostEntry& a, const HostEntry& b) {
    return LowerAscii(a.name) < LowerAscii(b.name);
  });

  Searches& searches = TheSearches();
  std::lock_guard lock(searches.mutex);
  HDIR handle = *phdir;
  // A caller may ask for a new handle, use the system one, or reuse a handle that is still open;
  // any other value is refused.
  if (handle != HDIR_CREATE && handle != HDIR_SYSTEM && !searches.open.count(handle))
    return ERROR_INVALID_HANDLE;
  // Delivers before the table is touched, so a failed call uses up no handle and leaves an earlier
  // search under the caller's handle as it was.
  rc = Deliver(search, pfindbuf, cbBuf, pcFileNames);
  if (rc != NO_ERROR) {
    *pcFileNames = 0;
    return rc;
  }
  if (handle == HDIR_CREATE) handle = searches.nextHandle++;
  // With a reused handle this replaces the earlier search, and DosFindNext goes on with the new
  // list.
  searches.open[handle] = std::move(search);
  *phdir = handle;
  return NO_ERROR;
}

APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
  if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
  Searches& searches = TheSearches();
  // Held until Deliver returns, because Deliver advances the position inside the shared table and
  // another thread could close the search meanwhile.
  std::lock_guard lock(searches.mutex);
  auto it = searches.open.find(hDir);
  if (it == searches.open.end()) return ERROR_INVALID_HANDLE;
  return Deliver(it->second, pfindbuf, cbfindbuf, pcFilenames);
}

APIRET APIENTRY DosFindClose(HDIR hDir) {
  Searches& searches = TheSearches();
  std::lock_guard lock(searches.mutex);
  // erase returns how many entries it removed, so closing the same handle twice gives
  // ERROR_INVALID_HANDLE the second time.
  return searches.open.erase(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
