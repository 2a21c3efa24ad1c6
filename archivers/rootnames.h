// Running ZIP from the root of a drive, with the files named relative to it.
//
// ZIP stores each name as it is given, with only a leading "/" dropped. On
// this system the command processor turns a full name like C:\DOCS\A.TXT
// into the host's own full path before ZIP sees it, so a stored path would
// begin with the host directories that hold the drive. Given DOCS/A.TXT from
// the root of C:, ZIP stores DOCS/A.TXT, as it does for C:\DOCS\A.TXT under
// OS/2.
#pragma once

#include <string>

#include "os2.h"

// Whether the name is a full one: a drive, a colon and a backslash.
BOOL IsFullDosName(PCSZ pszName);

class DriveRootNames {
 public:
  // Takes a file list apart (words separated by blanks, double quotes
  // grouping). Usable() only when every word is a full name ("X:\...") on
  // one drive, with no "." or ".." among its parts; any other list is left
  // as it is.
  explicit DriveRootNames(PCSZ pszFiles);
  BOOL Usable() const { return fUsable; }

  // The list with each name relative to the drive's root: the directories
  // in the case the disk spells them, "/" between the parts, a name that
  // begins with "-" after "./", and double quotes around a name with a
  // blank.
  PCSZ Files() const { return strFiles.c_str(); }

  // Makes the drive's root the current directory for the archiver's run,
  // and puts the current drive and the drive's own directory back after
  // it, unless another thread has changed them meanwhile. FALSE when the
  // root cannot be made current (nothing is changed then).
  BOOL Enter();
  void Leave();

 private:
  BOOL fUsable = FALSE;
  CHAR chDrive = 0;
  std::string strFiles;
  ULONG ulSavedDisk = 0;
  std::string strSavedDir;
  BOOL fEntered = FALSE;
};
