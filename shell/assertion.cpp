#include "assertion.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

// Until the window manager defines WinGetLastError, a weak reference leaves
// it null and the error reads as 0; once it is linked in, it is used.
extern ERRORID APIENTRY WinGetLastError(HAB hab) __attribute__((weak));

static ERRORID LastErrorOf(HAB habThread) {
  return WinGetLastError ? WinGetLastError(habThread) : 0;
}

static void AskToContinue(PCSZ pszText) {
  ULONG ulAnswer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, pszText, "Assertion failed. Continue?",
                                 0, MB_YESNO);
  if (ulAnswer == MBID_NO) {
    // At once: no destructors or exit handlers run while the other thread may still work.
    std::fflush(nullptr);
    _exit(1);
  }
}

void AssertFailed(int iLine, PCSZ pszModule, PCSZ pszExpression) {
  CHAR szText[1024];
  std::snprintf(szText, sizeof szText, "Line:%d\nFile:%s\nExpression:%s", iLine,
                pszModule ? pszModule : "", pszExpression ? pszExpression : "");
  AskToContinue(szText);
}

void AssertFailedLastError(HAB habThread, int iLine, PCSZ pszModule, PCSZ pszExpression) {
  CHAR szText[1024];
  PVOID pvError = reinterpret_cast<PVOID>(static_cast<uintptr_t>(LastErrorOf(habThread)));
  std::snprintf(szText, sizeof szText, "Line: %d\nFile: %s\nLast Error: %p\nExpression: %s\n",
                iLine, pszModule ? pszModule : "", pvError, pszExpression ? pszExpression : "");
  AskToContinue(szText);
}
