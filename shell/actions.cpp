#include "actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arcfunc.h"
#include "assertion.h"
#include "client.h"
#include "dialogs.h"
#include "kestro.h"
#include "request.h"

static const char szModule[] = "kestro";

// The names of refused entries that a box lists; more are counted.
#define REFUSED_NAMES_SHOWN 5

static void SetStatus(PMAININFO pInfo, PCSZ pszText) {
  WinSetWindowText(pInfo->hWndStatusText, pszText);
}

static void CommandError(HWND hwnd, PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, hwnd, pszText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

static LONG NextSelected(HWND hWndList, LONG lAfter) {
  return (LONG)LONGFROMMR(WinSendMsg(hWndList, LM_QUERYSELECTION, MPFROMSHORT(lAfter), 0));
}

// The entry's whole text: a name cut short would name another member.
static std::string EntryText(HWND hWndList, LONG lIndex) {
  LONG cchText = (LONG)LONGFROMMR(WinSendMsg(hWndList, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(lIndex), 0));
  if (cchText <= 0) return std::string();
  std::string text((size_t)cchText + 1, '\0');
  WinSendMsg(hWndList, LM_QUERYITEMTEXT, MPFROM2SHORT(lIndex, (USHORT)(cchText + 1)),
             MPFROMP(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Entries the archiver of this archive cannot be handed as names of their
// own are left out, and the user is told which.
static void ReportRefused(HWND hwnd, const std::string& names, ULONG cRefused, BOOL fNoneLeft) {
  std::string text = "These entries cannot be handed to the archiver as names of their own:\n\n" + names;
  if (cRefused > REFUSED_NAMES_SHOWN)
    text += "and " + std::to_string(cRefused - REFUSED_NAMES_SHOWN) + " more\n";
  text += fNoneLeft ? "\nNothing is done." : "\nThey are left out.";
  CommandError(hwnd, text.c_str());
}

// Files becomes the selected entries in list order, each written as a
// literal member name. FALSE, with nothing to post, when nothing is
// selected or no selected entry can be written.
static BOOL BuildSelectionList(HWND hwnd, PMAININFO pInfo) {
  LONG lIndex = NextSelected(pInfo->hWndList, LIT_FIRST);
  if (lIndex == LIT_NONE) {
    CommandError(hwnd, "No files selected.");
    return FALSE;
  }
  PSZ pszFiles = NULL;
  std::string refused;
  ULONG cRefused = 0;
  for (; lIndex != LIT_NONE; lIndex = NextSelected(pInfo->hWndList, lIndex)) {
    std::string entry = EntryText(pInfo->hWndList, lIndex);
    if (AddLiteralName(pInfo->szArchive, &pszFiles, entry.c_str(), NAME_MEMBER)) continue;
    if (++cRefused <= REFUSED_NAMES_SHOWN) refused += entry + "\n";
  }
  if (cRefused > 0) ReportRefused(hwnd, refused, cRefused, pszFiles == NULL);
  ReleaseFileList(pInfo->Files);
  pInfo->Files = pszFiles;
  return pszFiles != NULL;
}

MRESULT CmdAdd(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  if (pInfo->fDropped) pInfo->Files = (PSZ)PVOIDFROMMP(mp2);
  ULONG fConfirmed = ShowAddFilesDlg(hwnd, pInfo);
  pInfo->fDropped = FALSE;
  if (!fConfirmed) return 0;
  SetStatus(pInfo, "Adding files...");
  PostOperation(pInfo, IDM_ADD);
  return 0;
}

// The whole archive goes here, before the worker runs: its reply then
// closes the window.
static BOOL DeleteArchiveFile(HWND hwnd, PMAININFO pInfo) {
  if (DosDelete(pInfo->szArchive) != NO_ERROR) {
    CHAR szText[ARCHIVE_PATH_SIZE + 32];
    snprintf(szText, sizeof(szText), "Unable to delete %s.", pInfo->szArchive);
    CommandError(hwnd, szText);
    pInfo->fDeleteArchive = FALSE;
    return FALSE;
  }
  ReleaseFileList(pInfo->Files);
  pInfo->Files = (PSZ)calloc(1, 1);
  CHECK_ERR(hab, pInfo->Files);
  return TRUE;
}

MRESULT CmdDelete(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  pInfo->fDeleteArchive = FALSE;
  if (!ShowDeleteFilesDlg(hwnd, pInfo)) return 0;
  if (pInfo->fDeleteArchive) {
    if (!DeleteArchiveFile(hwnd, pInfo)) return 0;
  } else if (pInfo->fDeleteSelected) {
    if (!BuildSelectionList(hwnd, pInfo)) return 0;
  }
  SetStatus(pInfo, "Deleting files...");
  PostOperation(pInfo, IDM_DELETE);
  return 0;
}

MRESULT CmdExtract(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  if (!ShowExtractFilesDlg(hwnd, pInfo)) return 0;
  // An empty list would extract every member.
  if (pInfo->fExtractSelected && !BuildSelectionList(hwnd, pInfo)) return 0;
  SetStatus(pInfo, "Extracting files...");
  PostOperation(pInfo, IDM_EXTRACT);
  return 0;
}

// No dialog and no test of an open archive: the worker says when there is none.
MRESULT CmdMakeExe(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  SetStatus(pInfo, "Creating EXE file...");
  PostOperation(pInfo, IDM_MAKEEXE);
  return 0;
}
