// Running ZIP from the root of each drive, with the files named relative to
// it.
//
// ZIP stores each name as it is given, with only a leading "/" dropped. On
// this system the command processor turns a full name like C:\DOCS\A.TXT
// into the host's own full path before ZIP sees it, so a stored path would
// begin with the host directories that hold the drive. Given DOCS/A.TXT from
// the root of C:, ZIP stores DOCS/A.TXT, as it does for C:\DOCS\A.TXT under
// OS/2.
#pragma once

#include <string>
#include <vector>

#include "os2.h"

// Whether the name is a full one: a drive, a colon and a backslash.
BOOL IsFullDosName(PCSZ pszName);

// The names of one drive, relative to its root, and the run of ZIP from
// there.
class DriveRootNames {
 public:
  explicit DriveRootNames(CHAR chDrive) : chDrive(chDrive) {}
  CHAR Drive() const { return chDrive; }

  // Adds a name given as the parts below the root, each spelled as on disk.
  void Add(const std::string& strRelative);

  // The names relative to the drive's root: "/" between the parts, a name
  // that begins with "-" after "./", and double quotes around a name with a
  // blank.
  PCSZ Files() const { return strFiles.c_str(); }

  // Makes the drive's root the current directory for the archiver's run,
  // and puts the current drive and the drive's own directory back after
  // it, unless another thread has changed them meanwhile. FALSE when the
  // root cannot be made current (nothing is changed then).
  BOOL Enter();
  void Leave();

 private:
  CHAR chDrive;
  std::string strFiles;
  ULONG ulSavedDisk = 0;
  std::string strSavedDir;
  BOOL fEntered = FALSE;
};

// A file list taken apart (words separated by blanks, double quotes
// grouping) by where ZIP must run so that each name is stored below its
// drive's root: one group for each drive that full names ("X:\...") are
// on, in the order the drives first appear, and the other words (names
// relative to the current directory) as typed, for a run from there.
struct DriveRootGroups {
  explicit DriveRootGroups(PCSZ pszFiles);
  std::string strTyped;
  std::vector<DriveRootNames> drives;
};
