// The run-time library's file-name calls over DOS paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostfs.h"
#include "os2crt.h"
#include "unlinkfile.h"

namespace {

// Offers the run-time library's file calls on DOS paths by turning each path into a host path and
// passing it to the matching host call. Most calls go through Resolve, which sets errno by way of
// ErrnoOf, so the caller only has to return its failure value. Calls that change the disk ask for
// a path to write to, and crt_fopen and crt_remove also check the read-only attribute first. The
// current drive and directory are kept by os2p::fs, not here.
int ErrnoOf(APIRET rc) {
  switch (rc) {
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_DRIVE:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    default: return EACCES;
  }
}

bool Resolve(const char* dosPath, bool forWrite, std::string& host) {
  if (!dosPath) {
    errno = EINVAL;
    return false;
  }
  APIRET rc = os2p::fs::ToHostPath(dosPath, host, forWrite);
  if (rc != NO_ERROR) {
    errno = ErrnoOf(rc);
    return false;
  }
  return true;
}

// A plus sign counts as writing too: "rb" only reads, while "r+b" may write.
bool WritesTo(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// OS/2 keeps a file with the read-only attribute (here: no write permission
// bit) from being written or deleted by anyone. The host lets root do both,
// so the check is made here, not left to the host.
bool RefusedAsReadOnly(const std::string& host) {
  if (!os2p::fs::IsReadOnlyFile(host)) return false;
  errno = EACCES;
  return true;
}

}  // namespace

std::FILE* crt_fopen(const char* pszDosPath, const char* pszMode) {
  if (!pszMode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string host;
  if (!Resolve(pszDosPath, WritesTo(pszMode), host)) return nullptr;
  if (WritesTo(pszMode) && RefusedAsReadOnly(host)) return nullptr;
  // 'e': close-on-exec, so child sessions never inherit the program's files.
  std::string mode = std::string(pszMode) + "e";
  return std::fopen(host.c_str(), mode.c_str());
}

int crt_remove(const char* pszDosPath) {
  std::string host;
  if (!Resolve(pszDosPath, true, host)) return -1;
  if (RefusedAsReadOnly(host)) return -1;
  struct stat st;
  // lstat looks at a link itself, so a link to a directory is unlinked like a file. Directories
  // and missing names go on to std::remove, which deletes an empty directory or sets errno.
  if (lstat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return os2p::fs::UnlinkHostFile(host);
  return std::remove(host.c_str());
}

int crt_rename(const char* pszOldDosPath, const char* pszNewDosPath) {
  std::string from, to;
  // Both names are resolved for writing, since a rename changes both places. Evaluation stops at
  // the first failure, so errno belongs to that path.
  if (!Resolve(pszOldDosPath, true, from) || !Resolve(pszNewDosPath, true, to)) return -1;
  return std::rename(from.c_str(), to.c_str());
}

int crt_mkdir(const char* pszDosPath) {
  std::string host;
  if (!Resolve(pszDosPath, true, host)) return -1;
  return mkdir(host.c_str(), 0777);
}

int crt_rmdir(const char* pszDosPath) {
  std::string host;
  if (!Resolve(pszDosPath, true, host)) return -1;
  return rmdir(host.c_str());
}

int crt_chdir(const char* pszDosPath) {
  if (!pszDosPath) {
    errno = EINVAL;
    return -1;
  }
  APIRET rc = os2p::fs::SetCurrentDirectory(pszDosPath);
  if (rc != NO_ERROR) {
    errno = ErrnoOf(rc);
    return -1;
  }
  return 0;
}

char* crt_getcwd(char* pszBuffer, int cchBuffer) {
  std::string dir = os2p::fs::CurrentDirectory();
  size_t needed = dir.size() + 1;
  if (!pszBuffer) {
    // With no buffer given, the caller gets a malloc block to free. "C:\DOCS" needs 8 bytes: a
    // cchBuffer of 260 allocates 260, and 0 allocates 8.
    size_t size = cchBuffer > 0 && static_cast<size_t>(cchBuffer) > needed ? cchBuffer : needed;
    pszBuffer = static_cast<char*>(std::malloc(size));
    if (!pszBuffer) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (cchBuffer <= 0 || static_cast<size_t>(cchBuffer) < needed) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(pszBuffer, dir.c_str(), needed);
  return pszBuffer;
}

int crt_chdrive(int iDrive) {
  // Drives count from 1, so 3 selects C: and crt_getdrive gives 3 back for it.
  if (iDrive < 1 || iDrive > 26) return -1;
  return os2p::fs::SetCurrentDrive(static_cast<char>('A' + iDrive - 1)) == NO_ERROR ? 0 : -1;
}

int crt_getdrive(void) { return os2p::fs::CurrentDrive() - 'A' + 1; }
