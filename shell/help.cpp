/*
 * Shows a help panel by its number, with a message box when that fails.
 */
#include "help.h"

HWND hwndHelpInstance;

static void HelpError(PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, pszText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

void DisplayHelp(HWND hwndHelpInstance, USHORT usPanel) {
  if (!hwndHelpInstance) {
    HelpError("Help not available.");
    return;
  }
  MRESULT mr = WinSendMsg(hwndHelpInstance, HM_DISPLAY_HELP, MPFROM2SHORT(usPanel, 0),
                          MPFROMSHORT(HM_RESOURCEID));
  // HM_DISPLAY_HELP answers 0 for success, so a nonzero result is the failure.
  if (mr) HelpError("Unable to display Help!");
}
