// The Settings dialog. Until it is built it is never shown and counts as
// cancelled, so a first start goes straight on to the main window.
#include "dialogs.h"

ULONG ShowSettingsDlg(HWND hwndOwner, PMAININFO pInfo) {
  return 0;
}
