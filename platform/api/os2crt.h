// The run-time library's calls that take file names, over DOS paths.
//
// The program names files as DOS paths ("c:\fv.cap"); the C library of this
// host does not know drives, so every call that takes a file name goes
// through one of these. They behave like their C library namesakes (results,
// errno) and resolve names through the drive map, case-insensitively. A name
// too long for a DOS path fails with ENAMETOOLONG; a missing directory on the
// way with ENOENT. The FILE* returned is an ordinary stream of the host
// library: read, write and close it with fgets, fprintf, fclose, ...; it is
// not inherited by child programs.
#pragma once

#include <cstdio>

#include "os2def.h"

// fopen: modes as fopen's ("r", "w", "a", "r+", "rb", ...).
std::FILE* crt_fopen(const char* pszDosPath, const char* pszMode);
// remove: deletes a file; 0 on success, -1 with errno.
int crt_remove(const char* pszDosPath);
// rename: 0 on success, -1 with errno.
int crt_rename(const char* pszOldDosPath, const char* pszNewDosPath);
// mkdir / rmdir: one directory; 0 on success, -1 with errno.
int crt_mkdir(const char* pszDosPath);
int crt_rmdir(const char* pszDosPath);
// chdir: the current directory of the drive the path names; the current
// drive stays. 0 on success, -1 with errno.
int crt_chdir(const char* pszDosPath);
// getcwd: the current drive and directory in full ("C:\EXTRACT"). With
// pszBuffer NULL the result is malloc'ed (at least cchBuffer bytes). NULL
// with errno ERANGE when it does not fit.
char* crt_getcwd(char* pszBuffer, int cchBuffer);
// _chdrive: makes drive 1 (A:), 3 (C:), ... current; 0 on success, -1 otherwise.
int crt_chdrive(int iDrive);
// _getdrive: the current drive, 1 for A:.
int crt_getdrive(void);
