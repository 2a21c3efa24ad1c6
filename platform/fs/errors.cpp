/*
 * Maps a host errno value to an OS/2 return code through one stateless switch, where neighbouring
 * cases share a result.
 */
#include "errors.h"

#include <cerrno>

#include "os2dos.h"

namespace os2p::fs {

// Call only after a failure: 0 has no case, so it comes back as ERROR_ACCESS_DENIED, not NO_ERROR.
APIRET ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    // EAGAIN is what fork gives at a process limit, so it counts as a resource shortage like
    // ENOMEM.
    case E2BIG:
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    default: return ERROR_ACCESS_DENIED;  // EACCES, EPERM, EISDIR, EEXIST, EBUSY, ENOTEMPTY, ...
  }
}

}  // namespace os2p::fs
