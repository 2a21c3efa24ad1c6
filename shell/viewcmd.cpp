// View: each selected entry is extracted on the main thread and shown in a
// viewer of its own.
//
// An entry is extracted into a new folder inside the extract directory that
// holds nothing else, never into the extract directory itself: the viewer
// deletes the file it has read, and a file of the same name that the user
// keeps there must be neither overwritten by the archiver nor deleted.
// The folder is removed once the viewer has taken the text; it stays only
// when something is left in it (a file the viewer could not take).
#include "viewcmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arcfunc.h"
#include "client.h"
#include "profile.h"
#include "viewer.h"

#define CCHENTRY 256     // an entry's text: 255 characters and the NUL
#define MAX_VIEWFOLDERS 1000

static void ViewError(HWND hwnd, PCSZ pszFormat, PCSZ pszText) {
  CHAR szMessage[2 * CCHMAXPATH + 64];
  snprintf(szMessage, sizeof(szMessage), pszFormat, pszText);
  WinMessageBox(HWND_DESKTOP, hwnd, szMessage, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

static void SetStatus(PMAININFO pInfo, PCSZ pszText) {
  WinSetWindowText(pInfo->hWndStatusText, pszText);
}

// "%s\%s" of a directory and a name, without doubling a backslash that
// ends the directory (a root, "C:\"). FALSE when it does not fit.
static BOOL JoinPath(PSZ pszBuffer, size_t cb, PCSZ pszDir, PCSZ pszName) {
  size_t cchDir = strlen(pszDir);
  PCSZ pszSeparator = cchDir > 0 && pszDir[cchDir - 1] == '\\' ? "" : "\\";
  int cch = snprintf(pszBuffer, cb, "%s%s%s", pszDir, pszSeparator, pszName);
  return cch >= 0 && (size_t)cch < cb;
}

// Makes a new, empty folder inside the extract directory and names it in
// pszFolder. A name that is already taken, by a folder or a file, is
// passed over. FALSE when no folder could be made.
static BOOL MakeViewFolder(PCSZ pszExtractDir, PSZ pszFolder, size_t cb) {
  for (int i = 1; i <= MAX_VIEWFOLDERS; i++) {
    CHAR szName[16];
    snprintf(szName, sizeof(szName), "VIEW%04d", i);
    if (!JoinPath(pszFolder, cb, pszExtractDir, szName)) return FALSE;
    if (DosCreateDir(pszFolder, NULL) == NO_ERROR) return TRUE;
    FILESTATUS3 fs;
    if (DosQueryPathInfo(pszFolder, FIL_STANDARD, &fs, sizeof(fs)) != NO_ERROR) return FALSE;
  }
  return FALSE;
}

// The entry's last path component: after its last backslash, else after its
// last slash, else the whole text.
static PCSZ LastComponent(PCSZ pszEntry) {
  PCSZ pszName = strrchr(pszEntry, '\\');
  if (!pszName) pszName = strrchr(pszEntry, '/');
  return pszName ? pszName + 1 : pszEntry;
}

static BOOL ExtractForView(PMAININFO pInfo, PCSZ pszEntry, PCSZ pszFolder) {
  pInfo->Files = NULL;
  if (!AddLiteralName(pInfo->szArchive, &pInfo->Files, pszEntry, NAME_MEMBER)) return FALSE;
  ULONG rc = ExtractFiles(pInfo->szArchive, pInfo->Files, pszFolder, 0, 0);
  pInfo->Files = NULL;  // released by ExtractFiles
  return rc == 0;
}

// Extracts one entry and opens its viewer. FALSE when View must stop (the
// user has been told why).
static BOOL ViewEntry(HWND hwnd, PMAININFO pInfo, PCSZ pszExtractDir, LONG lIndex) {
  CHAR szEntry[CCHENTRY];
  WinSendMsg(pInfo->hWndList, LM_QUERYITEMTEXT, MPFROM2SHORT(lIndex, sizeof(szEntry)),
             MPFROMP(szEntry));
  CHAR szStatus[CCHENTRY + 32];
  snprintf(szStatus, sizeof(szStatus), "Extracting '%s' to view...", szEntry);
  SetStatus(pInfo, szStatus);

  // A double quote would group and vanish in the archiver's words.
  if (strchr(szEntry, '"')) {
    ViewError(hwnd, "A name holding a double quote cannot be handed to the archiver:\n%s", szEntry);
    return FALSE;
  }
  CHAR szFolder[CCHMAXPATH];
  if (!MakeViewFolder(pszExtractDir, szFolder, sizeof(szFolder))) {
    ViewError(hwnd, "Unable to extract %s to view.", szEntry);
    return FALSE;
  }
  // A path too long for the viewer is refused before anything is extracted.
  CHAR szPath[2 * CCHMAXPATH];
  if (!JoinPath(szPath, sizeof(szPath), szFolder, LastComponent(szEntry)) ||
      strlen(szPath) >= VIEWER_FILE_SIZE) {
    DosDeleteDir(szFolder);
    ViewError(hwnd, "Unable to open viewer on '%s'.", szPath);
    return FALSE;
  }
  if (!ExtractForView(pInfo, szEntry, szFolder)) {
    DosDeleteDir(szFolder);
    ViewError(hwnd, "Unable to extract %s to view.", szEntry);
    return FALSE;
  }
  pInfo->hWndViewer = OpenViewer(hwnd, szPath);
  if (!pInfo->hWndViewer) {
    DosDelete(szPath);  // the copy extracted for this viewer, in our own folder
    DosDeleteDir(szFolder);
    ViewError(hwnd, "Unable to open viewer on '%s'.", szPath);
    return FALSE;
  }
  DosDeleteDir(szFolder);
  return TRUE;
}

// The extract directory, made on the user's word when it is missing.
// FALSE when View cannot go on (the user has been told why, or said No).
static BOOL ReadyExtractDir(HWND hwnd, PSZ pszExtractDir) {
  QuerySettingString(KEY_EXTRACTDIR, "", pszExtractDir);
  if (pszExtractDir[0] == '\0') {
    ViewError(hwnd, "%s", "No extract directory specified.");
    return FALSE;
  }
  FILESTATUS3 fs;
  if (DosQueryPathInfo(pszExtractDir, FIL_STANDARD, &fs, sizeof(fs)) == NO_ERROR) return TRUE;
  ULONG ulAnswer = WinMessageBox(HWND_DESKTOP, hwnd,
                                 "Specified extract directory not found. Create it?",
                                 "Directory not found", 0,
                                 MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE);
  if (ulAnswer != MBID_YES) return FALSE;
  if (DosCreateDir(pszExtractDir, NULL) != NO_ERROR) {
    ViewError(hwnd, "%s", "Unable to create directory.");
    return FALSE;
  }
  return TRUE;
}

// The selected entry after lAfter (LIT_FIRST: the first), or LIT_NONE.
static LONG NextSelected(HWND hWndList, LONG lAfter) {
  return (LONG)LONGFROMMR(WinSendMsg(hWndList, LM_QUERYSELECTION, MPFROMSHORT(lAfter), 0));
}

MRESULT CmdView(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = ClientInfo(hwnd);
  if (!pInfo || pInfo->szArchive[0] == '\0') return 0;
  CHAR szExtractDir[CCHSETTING];
  if (!ReadyExtractDir(hwnd, szExtractDir)) return 0;
  LONG lIndex = NextSelected(pInfo->hWndList, LIT_FIRST);
  if (lIndex == LIT_NONE) return 0;
  for (; lIndex != LIT_NONE; lIndex = NextSelected(pInfo->hWndList, lIndex)) {
    if (!ViewEntry(hwnd, pInfo, szExtractDir, lIndex)) {
      SetStatus(pInfo, "Ready");
      return 0;
    }
  }
  SetStatus(pInfo, "Ready");
  return 0;
}
