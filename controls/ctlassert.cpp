/*
 * Prints a failed check to standard error and ends the process, showing only what follows the last
 * slash of the file path.
 */
#include "ctlassert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void ControlAssertFailed(const char* pszExpression, const char* pszFile, int iLine) {
  const char* pszName = pszFile ? std::strrchr(pszFile, '/') : nullptr;
  pszName = pszName ? pszName + 1 : (pszFile ? pszFile : "");
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", pszExpression ? pszExpression : "",
               pszName, iLine);
  std::fprintf(stderr, "\nAbnormal program termination\n");
  // _Exit itself need not flush open streams.
  std::fflush(nullptr);
  std::_Exit(3);  // at once, as an abnormal end: no exit handlers
}
