// The drive map and DOS-path translation, for the other areas of the personality.
// (The program itself sees only the Dos* and run-time calls of platform/api.)
//
// Drives: C: the program's private drive (a directory in the user's data
// directory); H: the user's home directory; R: the whole host file system;
// P: the program's own directory, an overlay whose reads look in the writable
// user copy first and then in the installed directory, and whose writes land
// in the user copy. Z: is never used (DOSBox keeps it for itself).
//
// The map comes from the environment variable OS2_DRIVES when it is set,
// otherwise from defaults worked out from the running program; every child
// started through the personality gets the effective map in its environment,
// so a child sees exactly the drives its parent sees.
#pragma once

#include <string>
#include <vector>

#include "os2def.h"

namespace os2p::fs {

struct Drive {
  char letter = 0;      // upper case
  std::string root;     // host directory the drive's root maps to
  std::string overlay;  // writable overlay root (P: only), else empty
};

// The drives of the map, in letter order.
std::vector<Drive> Drives();

// DOS path (absolute, drive-relative or relative to the current directory)
// to a host path. Existing components are matched case-insensitively when no
// exact match exists; "." and ".." never leave the drive's root. With
// forWrite, a path on an overlay drive resolves into its writable copy.
// Returns NO_ERROR or ERROR_INVALID_DRIVE / ERROR_PATH_NOT_FOUND /
// ERROR_FILENAME_EXCED_RANGE.
APIRET ToHostPath(const char* dosPath, std::string& hostPath, bool forWrite = false);

// Host path to the DOS path of the most specific drive that holds it.
// Returns false when no drive holds it.
bool ToDosPath(const std::string& hostPath, std::string& dosPath);

// Looks a program name up as OS/2 does: a name with a drive or a backslash is
// a path; otherwise the current directory, then the personality's system
// directory, then the directories of PATH. The extension is optional and
// matching is case-insensitive ("ZIP.EXE" finds a host program "zip").
// "CMD.EXE" always names the personality's own command processor.
bool FindProgram(const char* name, std::string& hostPath);

// The directory that holds the personality's own programs (the command
// processor) and the programs installed beside them.
std::string SystemDir();

// "NAME=value" entries to add to a child's environment so it sees the same
// drive map and current directory.
std::vector<std::string> ChildEnvironment();

}  // namespace os2p::fs
