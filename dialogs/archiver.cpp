// The Archivers dialog. Until it is built it is never shown and counts as
// cancelled.
#include "dialogs.h"

ULONG ShowArchiversDlg(HWND hwndOwner, PMAININFO pInfo) {
  return 0;
}
