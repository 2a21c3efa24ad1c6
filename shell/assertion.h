// The program's checks. A failed check shows what failed in a message box,
// caption "Assertion failed. Continue?", buttons Yes and No: No ends the
// program at once with exit code 1, Yes goes on after the check.
//
// Each source file that checks names its module once, as the texts show it:
//   static const char szModule[] = "kestro";
// and checks with
//   CHECK(hab);                // "Line:%d\nFile:%s\nExpression:%s"
//   CHECK_ERR(hab, hIni);      // the same with the last error of anchor block hab
// The expression text is the check as written.
#pragma once

#include "os2.h"

#define CHECK(expr) ((expr) ? (void)0 : AssertFailed(__LINE__, szModule, #expr))
#define CHECK_ERR(habThread, expr) \
  ((expr) ? (void)0 : AssertFailedLastError((habThread), __LINE__, szModule, #expr))

// The forms behind CHECK and CHECK_ERR, for a check whose text differs from its code.
void AssertFailed(int iLine, PCSZ pszModule, PCSZ pszExpression);
void AssertFailedLastError(HAB habThread, int iLine, PCSZ pszModule, PCSZ pszExpression);
