// Private profiles: named strings kept by application and key in a file.
//
// A profile is one text file. Every write goes straight to disk, atomically:
// a new file is written beside the old one, flushed and renamed over it, so
// the file on disk is always either the old or the new profile, whole. Keys
// and application names are compared with their exact case; values are kept
// byte for byte (leading and trailing blanks, tabs, line breaks, any byte).
// Any thread may use a handle. Opening a file that is already open gives a
// new handle onto the same profile.
//
// A damaged file (one this personality did not write whole) still opens: what
// can be read of it is served, and before the first write replaces it, its
// bytes are kept in "<name>.damaged" (or "<name>.damaged.N" when that name is
// taken); if that copy cannot be made, the write fails and the file stays as
// it was. A file that cannot be read at all does not open.
//
// A zero or closed handle reads as an empty profile (every query gives its
// default) and refuses every write.
#pragma once

#include "os2def.h"

// Opens the profile in the file named by a DOS path, creating an empty
// profile there when no file exists. 0 when the file cannot be read or made.
HINI APIENTRY PrfOpenProfile(HAB hab, PCSZ pszFileName);
BOOL APIENTRY PrfCloseProfile(HINI hini);

// Copies the value of pszApp/pszKey, or pszDefault when there is none, into
// pBuffer (NUL-terminated, truncated to cchBufferMax). Returns the bytes
// copied including the NUL; 0 when there was nothing to copy.
// With pszKey NULL: the key names of pszApp; with pszApp NULL: the application
// names; each list is names ending in NUL, closed by one more NUL.
ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault,
                                     PVOID pBuffer, ULONG cchBufferMax);

// The decimal value at the start of the stored string (optional blanks and
// sign, then digits; 0 when there are none), or sDefault when the key is absent.
LONG APIENTRY PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);

// Stores pszData under pszApp/pszKey. pszData NULL deletes the key; pszKey
// NULL deletes the whole application. FALSE when nothing could be stored.
BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);
