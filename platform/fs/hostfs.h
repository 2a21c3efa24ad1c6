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
//
// OS2_DRIVES holds entries separated by ';', each "X=root" or, for an overlay
// drive, "X=root|overlay" (root: the read-only installed directory; overlay:
// the writable copy searched first). Roots are absolute host paths; a '%',
// ';' or '|' inside one is written %25, %3B or %7C. Letters are case-blind;
// Z is refused. Example:
//   OS2_DRIVES=C=/home/ann/.local/share/app/drive_c;H=/home/ann;R=/;
//              P=/opt/app/bin|/home/ann/.local/share/app/program
//
// Defaults, without OS2_DRIVES: C: $XDG_DATA_HOME (or ~/.local/share) /
// <program name>/drive_c, H: $HOME, R: /, P: the directory of the running
// executable with the overlay <data dir>/<program name>/program.
//
// The current drive and directory start from OS2_CURDIR ("C:\EXTRACT") when
// set, else from the host working directory when a drive holds it, else C:\.
// The host spellings of the paths the program was handed (KeepHostSpelling)
// start from OS2_SPELLINGS ("key|host;..." with the map's escapes), which a
// parent process passes on.
//
// Everything here is safe to call from any thread.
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

// Reads the map and the starting current directory again from the
// environment (tests change OS2_DRIVES and call this).
void ReloadDriveMap();

// The absolute, normalised DOS form of a path ("C:\ARC\x.zip"): drive added,
// relative parts resolved against the current directory, '/' taken as '\',
// "." and ".." resolved without leaving the root, trailing '\' dropped.
// Returns NO_ERROR or ERROR_INVALID_DRIVE / ERROR_FILENAME_EXCED_RANGE (the
// result would not fit CCHMAXPATH, or a component CCHMAXPATHCOMP) /
// ERROR_INVALID_NAME (empty path).
APIRET FullDosPath(const char* dosPath, std::string& fullPath);

// DOS path (absolute, drive-relative or relative to the current directory)
// to a host path. Existing components are matched case-insensitively when no
// exact match exists; "." and ".." never leave the drive's root. With
// forWrite, a path on an overlay drive resolves into its writable copy
// (creating the copy's directories that exist on the installed side).
// Returns NO_ERROR or ERROR_INVALID_DRIVE / ERROR_PATH_NOT_FOUND /
// ERROR_FILENAME_EXCED_RANGE. A missing last component is not an error.
// With ERROR_PATH_NOT_FOUND (a directory on the way is missing), hostPath
// still holds the path, the missing components spelled as given.
APIRET ToHostPath(const char* dosPath, std::string& hostPath, bool forWrite = false);

// Host path (absolute, or relative to the host working directory) to the
// DOS path of the most specific drive that holds it. Returns false when no
// drive holds it or the DOS form would not fit CCHMAXPATH.
bool ToDosPath(const std::string& hostPath, std::string& dosPath);

// Keeps the host spelling of a path handed to the program (the platform's
// own conversions do so by themselves): later the same DOS path in any case
// names that file, here and in the child processes, while it exists.
void KeepHostSpelling(const std::string& dosPath);

// Whether a file name matches a DOS pattern as the find calls match it: the
// DOS wildcard rules (dosrules/wildcard.h) with '?' standing for the padding
// of an 8.3 name too. Whatever lists files for the user matches this way.
bool MatchesFileSpec(const std::string& pattern, const std::string& name);

// Looks a program name up: a name with a drive or a backslash is a path and
// names only that file, a host executable or a DOS image (.EXE or .COM, which
// carry no execute bit here). A bare name is looked for in the program's own
// directory, SystemDir(), then in the absolute directories of the host's
// PATH, and there only host executables count; the current directory is never
// searched, so a program planted where the user opens files never runs in
// place of the one installed. The extension is optional and matching is
// case-insensitive when no exact match exists ("ZIP.EXE" finds a host
// program "zip"). "CMD.EXE" (or "CMD", with any directory) always names the
// personality's own command processor, the program "cmd" in SystemDir().
bool FindProgram(const char* name, std::string& hostPath);

// The directory that holds the personality's own programs (the command
// processor) and the programs installed beside them: the running
// executable's directory when it holds "cmd", else $OS2_SYSTEM_DIR when set
// (programs of their own elsewhere, such as tests), else the executable's
// directory. No path of the build is ever compiled in.
std::string SystemDir();

// "NAME=value" entries to add to a child's environment so it sees the same
// drive map, current directory and host spellings.
std::vector<std::string> ChildEnvironment();

// The current drive letter (upper case).
char CurrentDrive();
// Makes a drive of the map the current one: ERROR_INVALID_DRIVE otherwise.
APIRET SetCurrentDrive(char letter);
// Full DOS path of a drive's current directory ("C:\EXTRACT"); letter 0 is
// the current drive. Empty for a drive not in the map.
std::string CurrentDirectory(char letter = 0);
// Makes a directory the current directory of its drive (the current drive
// stays). ERROR_PATH_NOT_FOUND when it is not an existing directory.
APIRET SetCurrentDirectory(const char* dosPath);
// The host directory of the current directory, for a child's working directory.
std::string CurrentHostDirectory();

// The DOS path of the running executable on the program drive ("P:\app").
std::string ProgramDosPath();

// Whether a host file carries OS/2's read-only attribute, which is shown as
// a regular file with no write permission bit. Such a file is written or
// deleted by nobody: the host lets root do both, so every writer asks here.
bool IsReadOnlyFile(const std::string& hostPath);

}  // namespace os2p::fs
