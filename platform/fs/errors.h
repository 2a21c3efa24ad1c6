// The one translation of a host error number into an OS/2 return code, for
// every call of the platform that fails through the host.
#pragma once

#include "os2def.h"

namespace os2p::fs {

// ENOENT ERROR_FILE_NOT_FOUND; ENOTDIR, ELOOP ERROR_PATH_NOT_FOUND; EACCES,
// EPERM, EISDIR, EEXIST, EBUSY, ENOTEMPTY ERROR_ACCESS_DENIED (what OS/2
// answers for a directory that exists or is not empty); EROFS
// ERROR_WRITE_PROTECT; ENOSPC, EDQUOT ERROR_DISK_FULL; ENAMETOOLONG
// ERROR_FILENAME_EXCED_RANGE; EMFILE, ENFILE ERROR_TOO_MANY_OPEN_FILES;
// ETXTBSY ERROR_SHARING_VIOLATION; ENOEXEC ERROR_BAD_EXE_FORMAT; E2BIG,
// ENOMEM, EAGAIN ERROR_NOT_ENOUGH_MEMORY; EINVAL ERROR_INVALID_PARAMETER;
// EBADF ERROR_INVALID_HANDLE; any other ERROR_ACCESS_DENIED.
APIRET ErrorFromErrno(int error);

}  // namespace os2p::fs
