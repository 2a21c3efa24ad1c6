/*
 * Trims text in place, copies a stretch of text into a per-thread buffer, and asks the system
 * whether a file is there.
 */
#include "util.h"

#include <cstring>

static BOOL IsBlank(CHAR ch) { return ch == ' ' || ch == '\t'; }

PSZ TrimBlanks(PSZ pszText) {
  if (!pszText) return pszText;
  size_t cchText = std::strlen(pszText);
  size_t iStart = 0;
  while (iStart < cchText && IsBlank(pszText[iStart])) iStart++;
  size_t iEnd = cchText;
  while (iEnd > iStart && IsBlank(pszText[iEnd - 1])) iEnd--;
  size_t cchKept = iEnd - iStart;
  // The two ranges can overlap, hence memmove. For " ab " iStart is 1 and iEnd 3, so two
  // characters move and the last two bytes become NUL.
  std::memmove(pszText, pszText + iStart, cchKept);
  std::memset(pszText + cchKept, 0, cchText - cchKept);
  return pszText;
}

PSZ CopyRange(PCSZ pszStart, PCSZ pszEnd) {
  // One buffer per thread: the worker's parsers and the main thread each keep their own copy.
  static thread_local CHAR szCopy[CCHCOPYRANGE];
  size_t cchCopy = 0;
  if (pszStart && pszEnd && pszEnd > pszStart) {
    cchCopy = static_cast<size_t>(pszEnd - pszStart);
    // Leaves room for the NUL: a range of 300 characters is cut to 255.
    if (cchCopy > CCHCOPYRANGE - 1) cchCopy = CCHCOPYRANGE - 1;
    std::memcpy(szCopy, pszStart, cchCopy);
  }
  szCopy[cchCopy] = '\0';
  return szCopy;
}

ULONG FileExists(PCSZ pszPath) {
  if (!pszPath || !*pszPath) return 0;
  FILEFINDBUF3 ffb;
  HDIR hdir = HDIR_CREATE;
  ULONG cFound = 1;
  APIRET rc = DosFindFirst(pszPath, &hdir, FILE_NORMAL, &ffb, sizeof ffb, &cFound, FIL_STANDARD);
  if (rc != NO_ERROR) return 0;
  // HDIR_CREATE made a new search handle, which has to be given back.
  DosFindClose(hdir);
  return cFound > 0 ? 1 : 0;
}
