#include "assertion.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

static void AskToContinue(PCSZ pszText) {
  ULONG ulAnswer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, pszText, "Assertion failed. Continue?",
                                 0, MB_YESNO);
  if (ulAnswer == MBID_NO) {
    // At once: no destructors or exit handlers run while the other thread may still work.
    std::fflush(nullptr);
    std::_Exit(1);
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
  // The error is shown as a 32-bit pointer value is on this system: eight
  // hexadecimal digits, also when it is 0 (a host's %p would say "(nil)").
  ULONG ulError = WinGetLastError(habThread);
  std::snprintf(szText, sizeof szText, "Line: %d\nFile: %s\nLast Error: %08lX\nExpression: %s\n",
                iLine, pszModule ? pszModule : "", (unsigned long)ulError,
                pszExpression ? pszExpression : "");
  AskToContinue(szText);
}
