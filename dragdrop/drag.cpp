// Dragging members out of the file list: the selected entries are extracted
// into the extract directory of the settings, on this thread, and then
// offered to the drop target as the files the extraction made there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "arcfunc.h"
#include "assertion.h"
#include "drag.h"
#include "kestro.h"
#include "profile.h"
#include "util.h"

static const char szModule[] = "drag";

#define CCHENTRY 256           // a list entry: at most 255 characters and the NUL
#define ID_POINTER_ONE 2       // the drag image of a single entry
#define ID_POINTER_MANY 3      // ... and of several
#define CB_DRAGIMAGE 24

// The selected entries of the file list, in list order, read whole.
typedef struct _SELECTION {
  ULONG cEntries;
  ULONG cchTotal;              // the sum of (entry length + 1)
  CHAR (*aszEntries)[CCHENTRY];
} SELECTION;

static PMAININFO InfoOf(HWND hwndClient) {
  return (PMAININFO)WinQueryWindowPtr(hwndClient, QWL_USER);
}

static void ShowError(HWND hwndOwner, PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

static void SetStatus(PMAININFO pInfo, PCSZ pszText) {
  WinSetWindowText(pInfo->hWndStatusText, pszText);
}

PCSZ LastPathComponent(PCSZ pszName) {
  PCSZ pszCut = strrchr(pszName, '\\');
  if (!pszCut) pszCut = strrchr(pszName, '/');
  return pszCut ? pszCut + 1 : pszName;
}

static LONG NextSelected(HWND hwndList, LONG lAfter) {
  return LONGFROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMLONG(lAfter), 0));
}

static void CountSelection(HWND hwndList, SELECTION* pSel) {
  pSel->cEntries = 0;
  pSel->cchTotal = 0;
  for (LONG i = NextSelected(hwndList, LIT_FIRST); i != LIT_NONE; i = NextSelected(hwndList, i)) {
    pSel->cEntries++;
    pSel->cchTotal += LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(i), 0)) + 1;
  }
}

// FALSE when memory runs out.
static BOOL ReadSelection(HWND hwndList, SELECTION* pSel) {
  pSel->aszEntries = (CHAR(*)[CCHENTRY])calloc(pSel->cEntries, CCHENTRY);
  if (!pSel->aszEntries) return FALSE;
  ULONG j = 0;
  for (LONG i = NextSelected(hwndList, LIT_FIRST); i != LIT_NONE && j < pSel->cEntries;
       i = NextSelected(hwndList, i), j++) {
    WinSendMsg(hwndList, LM_QUERYITEMTEXT, MPFROM2SHORT(i, CCHENTRY), MPFROMP(pSel->aszEntries[j]));
  }
  pSel->cEntries = j;
  return TRUE;
}

// The extraction puts every member straight into the directory, so two
// members with the same last name would land on one file.
static BOOL LastNamesDiffer(const SELECTION* pSel) {
  for (ULONG j = 0; j < pSel->cEntries; j++) {
    for (ULONG k = 0; k < j; k++) {
      if (strcasecmp(LastPathComponent(pSel->aszEntries[j]),
                     LastPathComponent(pSel->aszEntries[k])) == 0)
        return FALSE;
    }
  }
  return TRUE;
}

// Appends each entry to the names text as the archive's family takes one
// member name. FALSE when a name cannot be written so (or memory runs out).
static BOOL AddEntryNames(PMAININFO pInfo, const SELECTION* pSel, PSZ* ppszFiles) {
  for (ULONG j = 0; j < pSel->cEntries; j++) {
    if (!AddLiteralName(pInfo->szArchive, ppszFiles, pSel->aszEntries[j], NAME_MEMBER))
      return FALSE;
  }
  return TRUE;
}

// The extract directory with exactly one trailing backslash.
static void ContainerName(PCSZ pszExtractDir, PSZ pszContainer, size_t cb) {
  snprintf(pszContainer, cb, "%s", pszExtractDir);
  TrimBlanks(pszContainer);
  size_t cch = strlen(pszContainer);
  if (cch && pszContainer[cch - 1] == '\\') pszContainer[--cch] = '\0';
  if (cch + 1 < cb) strcat(pszContainer, "\\");
}

// Whether the extraction made a file of every entry where its item will
// say: a member it skipped, a folder entry or a name this disk keeps
// differently would otherwise be offered as a file that is not there.
static BOOL EachFileExtracted(const SELECTION* pSel, PCSZ pszContainer) {
  for (ULONG j = 0; j < pSel->cEntries; j++) {
    CHAR szPath[2 * CCHENTRY + 1];
    snprintf(szPath, sizeof(szPath), "%s%s", pszContainer, LastPathComponent(pSel->aszEntries[j]));
    FILESTATUS3 status;
    if (DosQueryPathInfo(szPath, FIL_STANDARD, &status, sizeof(status)) != NO_ERROR ||
        (status.attrFile & FILE_DIRECTORY))
      return FALSE;
  }
  return TRUE;
}

// One item per entry, each naming the file the extraction made. FALSE when
// an item cannot be stored, or its file is not there.
static BOOL SetDragItems(HWND hwnd, PDRAGINFO pdinfo, const SELECTION* pSel, PCSZ pszExtractDir) {
  CHAR szContainer[CCHENTRY + 1];
  ContainerName(pszExtractDir, szContainer, sizeof(szContainer));
  if (!EachFileExtracted(pSel, szContainer)) return FALSE;
  DRAGITEM item;
  memset(&item, 0, sizeof(item));
  item.hwndItem = hwnd;
  item.hstrType = DrgAddStrHandle("Unknown");
  item.hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
  item.hstrContainerName = DrgAddStrHandle(szContainer);
  item.fsControl = 0;
  item.fsSupportedOps = DO_MOVEABLE;
  for (ULONG j = 0; j < pSel->cEntries; j++) {
    item.ulItemID = j;
    item.hstrSourceName = DrgAddStrHandle(LastPathComponent(pSel->aszEntries[j]));
    item.hstrTargetName = item.hstrSourceName;
    if (!DrgSetDragitem(pdinfo, &item, sizeof(DRAGITEM), j)) return FALSE;
  }
  return TRUE;
}

// The string handles of the items: the drag is over, nobody reads them again.
static void DeleteItemStrings(PDRAGINFO pdinfo) {
  ULONG cItems = DrgQueryDragitemCount(pdinfo);
  for (ULONG j = 0; j < cItems; j++) {
    PDRAGITEM pditem = DrgQueryDragitemPtr(pdinfo, j);
    if (j == 0) {
      DrgDeleteStrHandle(pditem->hstrType);
      DrgDeleteStrHandle(pditem->hstrRMF);
      DrgDeleteStrHandle(pditem->hstrContainerName);
    }
    DrgDeleteStrHandle(pditem->hstrSourceName);
  }
}

static void DragItems(HWND hwnd, PDRAGINFO pdinfo, ULONG cItems) {
  HPOINTER hptrOne = WinLoadPointer(HWND_DESKTOP, 0, ID_POINTER_ONE);
  HPOINTER hptrMany = WinLoadPointer(HWND_DESKTOP, 0, ID_POINTER_MANY);
  DRAGIMAGE dimg;
  memset(&dimg, 0, sizeof(dimg));
  dimg.cb = CB_DRAGIMAGE;
  dimg.hImage = cItems == 1 ? hptrOne : hptrMany;
  dimg.fl = DRG_ICON;
  dimg.cxOffset = 0;
  dimg.cyOffset = 0;
  pdinfo->hwndSource = hwnd;
  DrgDrag(hwnd, pdinfo, &dimg, 1, VK_BUTTON2, NULL);
  WinDestroyPointer(hptrOne);
  WinDestroyPointer(hptrMany);
}

// Extracts the selected entries; FALSE (with its message) when nothing
// may be dragged.
static BOOL ExtractSelection(HWND hwnd, PMAININFO pInfo, const SELECTION* pSel, PSZ pFiles) {
  if (!LastNamesDiffer(pSel)) {
    free(pFiles);
    ShowError(HWND_DESKTOP, "Unable to complete the drag operation.");
    return FALSE;
  }
  if (!AddEntryNames(pInfo, pSel, &pFiles)) {
    free(pFiles);
    ShowError(hwnd, "Unable to extract the selected files.");
    return FALSE;
  }
  SetStatus(pInfo, "Extracting file(s), please wait...");
  // The extraction takes the names text over.
  ULONG rc = ExtractFiles(pInfo->szArchive, pFiles, pInfo->szExtractDir, FALSE, FALSE);
  if (rc != 0) {
    ShowError(hwnd, "Unable to extract the selected files.");
    SetStatus(pInfo, "");
    return FALSE;
  }
  SetStatus(pInfo, "");
  return TRUE;
}

MRESULT StartDrag(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMAININFO pInfo = InfoOf(hwnd);
  if (!pInfo || pInfo->szArchive[0] == '\0') return 0;
  SELECTION sel;
  CountSelection(pInfo->hWndList, &sel);
  if (sel.cEntries == 0) return 0;

  PSZ pFiles = (PSZ)malloc(sel.cchTotal + 1);
  CHECK(pFiles);
  if (!pFiles) return 0;
  pFiles[0] = '\0';

  QuerySettingString(KEY_EXTRACTDIR, "", pInfo->szExtractDir);
  if (pInfo->szExtractDir[0] == '\0') {
    free(pFiles);
    ShowError(hwnd, "Cannot drag files without an extract directory defined.");
    return 0;
  }
  if (!ReadSelection(pInfo->hWndList, &sel)) {
    free(pFiles);
    CHECK(sel.aszEntries);
    return 0;
  }
  if (ExtractSelection(hwnd, pInfo, &sel, pFiles)) {
    PDRAGINFO pdinfo = DrgAllocDraginfo(sel.cEntries);
    if (pdinfo && SetDragItems(hwnd, pdinfo, &sel, pInfo->szExtractDir)) {
      DragItems(hwnd, pdinfo, sel.cEntries);
    } else {
      ShowError(HWND_DESKTOP, "Unable to complete the drag operation.");
    }
    if (pdinfo) {
      DeleteItemStrings(pdinfo);
      DrgFreeDraginfo(pdinfo);
    }
  }
  free(sel.aszEntries);
  return 0;
}
