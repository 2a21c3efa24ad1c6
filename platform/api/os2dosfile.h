// The control program's files and directories: the current drive and
// directory, path information, directories, deleting and find-first.
// Paths are DOS paths ("C:\EXTRACT\readme.txt"), resolved through the drive
// map; names match case-insensitively, as on OS/2.
#pragma once

#include "os2def.h"

// File attributes.
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)

// Information levels.
#define FIL_STANDARD 1
#define FIL_QUERYEASIZE 2
#define FIL_QUERYEASFROMLIST 3
#define FIL_QUERYFULLNAME 5

// Find handles.
#define HDIR_SYSTEM ((HDIR)1)
#define HDIR_CREATE ((HDIR)0xFFFFFFFF)

typedef struct _FDATE {
  USHORT day : 5;
  USHORT month : 4;
  USHORT year : 7;  // years since 1980
} FDATE, *PFDATE;

typedef struct _FTIME {
  USHORT twosecs : 5;
  USHORT minutes : 6;
  USHORT hours : 5;
} FTIME, *PFTIME;

typedef struct _FILESTATUS3 {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
} FILESTATUS3, *PFILESTATUS3;

typedef struct _FILEFINDBUF3 {
  ULONG oNextEntryOffset;  // from this entry to the next; 0 in the last
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
  UCHAR cchName;
  CHAR achName[CCHMAXPATHCOMP];
} FILEFINDBUF3, *PFILEFINDBUF3;

// Extended attributes are not kept; an EAOP2 given to DosCreateDir is ignored.
typedef struct _EAOP2 {
  PVOID fpGEA2List;
  PVOID fpFEA2List;
  ULONG oError;
} EAOP2, *PEAOP2;

// Sets the current directory of the drive the path names (the current drive
// does not change).
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);
// The current directory of drive ulDriveNumber (0 the current drive, 1 A:,
// 3 C:, ...) without drive and leading backslash ("" at the root).
// ERROR_BUFFER_OVERFLOW with *pcbBuf set to the size needed when it does not fit.
APIRET APIENTRY DosQueryCurrentDir(ULONG ulDriveNumber, PBYTE pBuf, PULONG pcbBuf);
// The current drive (1 A:, 3 C:, ...) and the map of drives (bit 0 A:).
APIRET APIENTRY DosQueryCurrentDisk(PULONG pulDriveNumber, PULONG pulLogical);
APIRET APIENTRY DosSetDefaultDisk(ULONG ulDriveNumber);

// FIL_STANDARD fills a FILESTATUS3; FIL_QUERYFULLNAME the full DOS name.
APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf,
                                 ULONG cbInfoBuf);
// Makes one directory; its parent must exist.
APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);
APIRET APIENTRY DosDeleteDir(PCSZ pszDirName);
// Deletes one file (no wildcards, no directories).
APIRET APIENTRY DosDelete(PCSZ pszFile);

// Find-first over one directory: the last component may hold the wildcards
// '*' and '?' (case-insensitive; "*.*" matches names without a dot too).
// Normal, read-only and archived files are always found; hidden files,
// system files and directories only when flAttribute includes them; the
// MUST_HAVE_ bits require an attribute. A directory other than a root
// also answers "." and "..". FIL_STANDARD entries (FILEFINDBUF3) are packed
// into pfindbuf, as many as *pcFileNames asks for and fit; *pcFileNames
// receives the number given. No match: ERROR_NO_MORE_FILES.
APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf,
                             ULONG cbBuf, PULONG pcFileNames, ULONG ulInfoLevel);
APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
APIRET APIENTRY DosFindClose(HDIR hDir);
