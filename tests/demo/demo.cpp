// A small Presentation Manager program that is not Cratewise: a frame with a
// menu and accelerators, a subclassed list box, a toolbar it paints itself,
// a status pane, a worker thread, a dialog with every kind of control,
// message boxes, the file dialog, help, drops and drags, a desktop shadow.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "demo.h"
#include "os2.h"

namespace {

// The state shared by the window procedures and the worker threads, reached through g_demo. The
// workers only read the handles of the pane and the client; everything else is changed on the main
// thread, to which the workers report by messages.
struct Demo {
  HAB hab = 0;
  HWND frame = 0, client = 0, list = 0, toolbar = 0, pane = 0, help = 0;
  // The list box's own procedure, saved when wpList takes its place; messages wpList does not
  // handle go on to it.
  PFNWP listProc = nullptr;
  HBITMAP picture = 0;
  // The thread started last. UM_WORKDONE and UM_ASKED wait for this id.
  TID worker = 0;
  char lastName[CCHMAXPATH] = "";
  // The button held down: 0 for beep, 1 for count, -1 for none.
  int toolPressed = -1;
  bool refuseDrops = false;
  PFNWP paneProc = nullptr;
  // The stress texts as the pane's own thread receives them.
  bool stressing = false;
  // The number the next text must carry. After a complete run it stands at STRESS_TEXTS + 1.
  ULONG nextStressText = 1;
  ULONG stressOutOfOrder = 0;
  std::thread::id mainThread;
};

// Points at the local variable of DemoMain. It has to be set before the first window is made,
// because WM_CREATE already stores handles through it.
Demo* g_demo = nullptr;

void SetStatus(const char* text) { WinSetWindowText(g_demo->pane, text); }

// --- the worker thread ------------------------------------------------------
// It has no windows of its own: it posts its results to the client and sets
// the status pane's text, which the window manager carries to the main thread.
void APIENTRY CountWorker(THREADPARAM param) {
  HAB hab = WinInitialize(0);
  // Setting the text sends a message to a window of another thread, and Presentation Manager wants
  // a message queue in the sending thread for that.
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  char text[32];
  for (int n = 1; n <= 5; ++n) {
    std::snprintf(text, sizeof text, "Counted %d", n);
    WinSetWindowText(g_demo->pane, text);
    // The number itself travels in the parameter. A pointer to text would not do, as the buffer is
    // overwritten in the next round while the message may still be waiting.
    WinPostMsg(g_demo->client, UM_RESULT, MPFROMLONG(n), 0);
  }
  // Posted last, so it comes after the five results in the client's queue. The 0 is the mismatch
  // count, which this worker has no use for.
  WinPostMsg(g_demo->client, UM_WORKDONE, MPFROMLONG(0), 0);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// Sets the pane's text over and over while the main thread paints; each
// text must be in place when the call returns.
void APIENTRY StressWorker(THREADPARAM param) {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ULONG mismatches = 0;
  char text[16], back[16];
  for (int n = 1; n <= STRESS_TEXTS; ++n) {
    std::snprintf(text, sizeof text, "%d", n);
    WinSetWindowText(g_demo->pane, text);
    // Reading back at once shows whether the call returned before the main thread had stored the
    // text.
    WinQueryWindowText(g_demo->pane, sizeof back, back);
    if (std::strcmp(text, back) != 0) ++mismatches;
    // A repaint is requested after every 50th text, so the main thread paints while texts keep
    // arriving.
    if (n % 50 == 0) WinPostMsg(g_demo->client, UM_REPAINT, 0, 0);
  }
  WinPostMsg(g_demo->client, UM_WORKDONE, MPFROMLONG(mismatches), 0);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// Asks the user from its own thread, as a worker reporting a failure does,
// and hands the answer to the main thread.
void APIENTRY AskWorker(THREADPARAM param) {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  // The box runs its message loop on this thread, so the main thread goes on handling messages
  // while the question is open.
  ULONG answer = WinMessageBox(HWND_DESKTOP, g_demo->client, "Go on with the work?", "Worker", 0,
                               MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE);
  char text[32];
  std::snprintf(text, sizeof text, "Answer %lu", (unsigned long)answer);
  WinSetWindowText(g_demo->pane, text);
  WinPostMsg(g_demo->client, UM_ASKED, MPFROMLONG(answer), 0);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// The pane's texts during the stress run must arrive on the main thread,
// each once, in the order the worker set them.
MRESULT EXPENTRY wpPane(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Outside a stress run the texts are not numbers, so they pass unchecked.
  if (msg == WM_SETWINDOWPARAMS && g_demo->stressing) {
    auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
    if (wp && (wp->fsStatus & WPM_TEXT) && wp->pszText) {
      ULONG n = std::strtoul(wp->pszText, nullptr, 10);
      // Expecting 5 and receiving 7 counts one error, and the next text expected is 8. Following
      // the number received keeps one gap from making every later text an error.
      if (n != g_demo->nextStressText || std::this_thread::get_id() != g_demo->mainThread)
        ++g_demo->stressOutOfOrder;
      g_demo->nextStressText = n + 1;
    }
  }
  // Passed on in every case: the original procedure is what stores and shows the text.
  return g_demo->paneProc(hwnd, msg, mp1, mp2);
}

// --- the toolbar: two buttons it draws with GPI -------------------------
void DrawToolButton(HPS hps, LONG x, bool down) {
  // Coordinates grow upwards from the lower left corner. Both corners belong to the box, so a
  // button covers 22 columns and 22 rows, the same area that ToolAt tests.
  POINTL corner{x, 5}, opposite{x + 21, 26};
  GpiSetColor(hps, CLR_PALEGRAY);
  GpiMove(hps, &corner);
  GpiBox(hps, DRO_OUTLINEFILL, &opposite, 0, 0);
  // GpiBox leaves the current position alone, so the black outline starts from the same corner
  // without another GpiMove.
  GpiSetColor(hps, CLR_BLACK);
  GpiBox(hps, DRO_OUTLINE, &opposite, 0, 0);
  if (g_demo->picture) {
    // A pressed button shows its picture one pixel further right.
    POINTL at{x + (down ? 3 : 2), 7};
    WinDrawBitmap(hps, g_demo->picture, nullptr, &at, CLR_BACKGROUND, CLR_BACKGROUND, DBM_NORMAL);
  }
  // The top and left inner edges are light when the button is up and dark when it is down, which
  // makes it look raised or sunken.
  GpiSetColor(hps, down ? CLR_DARKGRAY : CLR_WHITE);
  POINTL a{x + 1, 25}, b{x + 20, 25}, c{x + 1, 6};
  GpiMove(hps, &a);
  GpiLine(hps, &b);
  // GpiLine has moved the current position to the right end, so the left edge needs a move back to
  // the upper corner.
  GpiMove(hps, &a);
  GpiLine(hps, &c);
}

// Gives 0 for the beep button, 1 for the count button and -1 elsewhere. The last column that hits
// is TOOL_BEEP_X + 21; the one after it misses.
LONG ToolAt(LONG x, LONG y) {
  if (y < 5 || y > 26) return -1;
  if (x >= TOOL_BEEP_X && x < TOOL_BEEP_X + 22) return 0;
  if (x >= TOOL_COUNT_X && x < TOOL_COUNT_X + 22) return 1;
  return -1;
}

MRESULT EXPENTRY wpToolbar(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      RECTL update;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
      WinFillRect(hps, &update, SYSCLR_MENU);
      RECTL all;
      WinQueryWindowRect(hwnd, &all);
      GpiSetColor(hps, CLR_DARKGRAY);
      // The rectangle's right edge is exclusive, hence the - 1. Row 0 is the bottom, so the line
      // separates the toolbar from the list below it.
      POINTL left{0, 0}, right{all.xRight - 1, 0};
      GpiMove(hps, &left);
      GpiLine(hps, &right);
      // Painting shows the buttons up; a held button is drawn at once
      // through WinGetPS when it goes down.
      DrawToolButton(hps, TOOL_BEEP_X, false);
      DrawToolButton(hps, TOOL_COUNT_X, false);
      WinEndPaint(hps);
      return 0;
    }
    case WM_BUTTON1DOWN: {
      g_demo->toolPressed = ToolAt(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      if (g_demo->toolPressed >= 0) {
        HPS hps = WinGetPS(hwnd);
        DrawToolButton(hps, g_demo->toolPressed ? TOOL_COUNT_X : TOOL_BEEP_X, true);
        WinReleasePS(hps);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP: {
      // Taken and cleared first, because WM_COMMAND is sent, not posted: the whole command runs
      // before WinSendMsg returns, and no button may count as held meanwhile.
      LONG pressed = g_demo->toolPressed;
      g_demo->toolPressed = -1;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      // A click counts only when released over the button it began on: pressing beep (0) and
      // releasing over count (1) does nothing. Without the test for >= 0, a press and release both
      // beside the buttons would match as -1 and -1 and run a command.
      if (pressed >= 0 && ToolAt(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)) == pressed)
        WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), WM_COMMAND,
                   MPFROMSHORT(pressed ? IDM_COUNT : IDM_BEEP), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return MRFROMLONG(TRUE);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The status bar: a strip that holds one static text pane.
MRESULT EXPENTRY wpStatusbar(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL update;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    WinFillRect(hps, &update, SYSCLR_MENU);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// --- the subclassed list box --------------------------------------------
// Button 2 on the list is the program's, not the list's: it tells the client,
// which drags the selected entries out.
MRESULT EXPENTRY wpList(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON2DOWN) {
    // Sent, so the whole drag is over before this returns. TRUE marks the message as handled, and
    // the list's own procedure does not see it.
    WinSendMsg(g_demo->client, UM_LISTBUTTON2, 0, 0);
    return MRFROMLONG(TRUE);
  }
  return g_demo->listProc(hwnd, msg, mp1, mp2);
}

std::string ListText(HWND list, SHORT index) {
  // Starts empty, so a query that stores nothing yields an empty string. The buffer size goes
  // along with the index, and longer entries are cut to fit.
  char text[256] = "";
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof text), MPFROMP(text));
  return text;
}

void DragSelectedOut() {
  int count = 0;
  // A first pass only counts, because DrgAllocDraginfo needs the number of items in advance. Each
  // query continues after the index given: with entries 1 and 3 selected it returns 1, 3 and then
  // LIT_NONE, so count is 2.
  for (SHORT at = LIT_FIRST;
       (at = SHORT1FROMMR(WinSendMsg(g_demo->list, LM_QUERYSELECTION, MPFROMSHORT(at), 0))) !=
       LIT_NONE;)
    ++count;
  // Set before the test for an empty selection, so the title shows that the button arrived even
  // when there is nothing to drag.
  WinSetWindowText(g_demo->frame, "Button 2 on the list");
  if (count == 0) return;
  PDRAGINFO info = DrgAllocDraginfo(count);
  HSTR type = DrgAddStrHandle("Unknown");
  HSTR rmf = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
  HSTR container = DrgAddStrHandle("C:\\DOCS\\");
  // The second pass walks the same selection again from the start, filling one item for each entry
  // counted.
  SHORT at = LIT_FIRST;
  for (int i = 0; i < count; ++i) {
    at = SHORT1FROMMR(WinSendMsg(g_demo->list, LM_QUERYSELECTION, MPFROMSHORT(at), 0));
    DRAGITEM item{};
    item.hwndItem = g_demo->client;
    item.hstrType = type;
    item.hstrRMF = rmf;
    item.hstrContainerName = container;
    item.hstrSourceName = DrgAddStrHandle(ListText(g_demo->list, at).c_str());
    item.hstrTargetName = item.hstrSourceName;
    item.fsSupportedOps = DO_MOVEABLE;
    DrgSetDragitem(info, &item, sizeof item, i);
  }
  DRAGIMAGE image{};
  image.cb = sizeof image;
  image.hImage = WinQuerySysPointer(HWND_DESKTOP, SPTR_FILE, FALSE);
  image.fl = DRG_ICON;
  // Drop compares this handle with the client to recognise a drag that ends on its own window.
  info->hwndSource = g_demo->client;
  // VK_BUTTON2 makes the release of button 2 end the drag, matching the press that began it. The
  // call returns only when the drag is over, so the structure can be freed next.
  DrgDrag(g_demo->client, info, &image, 1, VK_BUTTON2, nullptr);
  DrgFreeDraginfo(info);
}

// --- the dialog with every kind of control ------------------------------
MRESULT EXPENTRY wpDemoDlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSendDlgItemMsg(hwnd, DI_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(20), 0);
      WinSetDlgItemText(hwnd, DI_NAME, g_demo->lastName);
      // One radio button is set from the start, so DID_OK can take "second not checked" to mean
      // the first.
      WinSendDlgItemMsg(hwnd, DI_RADIO1, BM_SETCHECK, MPFROMSHORT(1), 0);
      // Appending keeps the order, so the index reported later is 0 for red, 1 for green and 2 for
      // blue.
      for (const char* choice : {"red", "green", "blue"})
        WinSendDlgItemMsg(hwnd, DI_CHOICES, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(choice));
      WinSendDlgItemMsg(hwnd, DI_NOTES, MLM_INSERT, MPFROMP("first line\nsecond line"), 0);
      return 0;
    case WM_HELP:
      WinMessageBox(HWND_DESKTOP, hwnd, "The dialog has no help.", "Demo", 0,
                    MB_OK | MB_INFORMATION | MB_MOVEABLE);
      return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DI_BROWSE: {
          FILEDLG fd;
          std::memset(&fd, 0, sizeof fd);
          fd.cbSize = sizeof fd;
          fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
          fd.pszTitle = const_cast<PSZ>("Choose a Name");
          // The field serves both ways: it goes in as the file filter and comes back as the chosen
          // path.
          std::strcpy(fd.szFullFile, "*.*");
          // Two conditions: the dialog must have run at all, and the user must have left it with
          // OK, not Cancel.
          if (WinFileDlg(HWND_DESKTOP, hwnd, &fd) && fd.lReturn == DID_OK)
            WinSetDlgItemText(hwnd, DI_NAME, fd.szFullFile);
          return 0;
        }
        case DID_OK: {
          char name[64] = "", result[160];
          WinQueryDlgItemText(hwnd, DI_NAME, sizeof name, name);
          ULONG checked = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, DI_CHECK, BM_QUERYCHECK, 0, 0));
          ULONG radio2 = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, DI_RADIO2, BM_QUERYCHECK, 0, 0));
          // Without a selection this is LIT_NONE, and the result line shows its numeric value.
          SHORT choice = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, DI_CHOICES, LM_QUERYSELECTION,
                                                        MPFROMSHORT(LIT_FIRST), 0));
          std::snprintf(result, sizeof result, "Dialog: %s check=%lu radio=%d choice=%d", name,
                        (unsigned long)checked, radio2 ? 2 : 1, choice);
          // Kept for the next WM_INITDLG, which puts it back into the field. Cancel does not come
          // this way and leaves the earlier name.
          std::snprintf(g_demo->lastName, sizeof g_demo->lastName, "%s", name);
          WinSetWindowText(g_demo->frame, result);
          WinDismissDlg(hwnd, DID_OK);
          return 0;
        }
        case DID_CANCEL:
          WinDismissDlg(hwnd, DID_CANCEL);
          return 0;
      }
      // Other commands end here on purpose of the flow: WinDefDlgProc would answer a WM_COMMAND by
      // dismissing the dialog.
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// --- commands ----------------------------------------------------------------
void OpenFile() {
  FILEDLG fd;
  std::memset(&fd, 0, sizeof fd);
  fd.cbSize = sizeof fd;
  fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  fd.pszTitle = const_cast<PSZ>("Open a File");
  std::strcpy(fd.szFullFile, "*.TXT");
  if (!WinFileDlg(HWND_DESKTOP, g_demo->client, &fd) || fd.lReturn != DID_OK) return;
  // The 16 extra bytes leave room for "Demo - " in front of a path of full length. The file itself
  // is not opened; its name only goes into the title.
  char title[CCHMAXPATH + 16];
  std::snprintf(title, sizeof title, "Demo - %s", fd.szFullFile);
  WinSetWindowText(g_demo->frame, title);
}

void Command(USHORT id) {
  switch (id) {
    case IDM_OPEN: OpenFile(); break;
    case IDM_EXIT:
      if (WinMessageBox(HWND_DESKTOP, g_demo->client, "Really quit?", "Demo", 0,
                        MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE) == MBID_YES)
        WinPostMsg(g_demo->client, WM_QUIT, 0, 0);
      break;
    case IDM_COUNT:
      // Emptied before the thread starts, so the list afterwards holds only results of this run.
      WinSendMsg(g_demo->list, LM_DELETEALL, 0, 0);
      DosCreateThread(&g_demo->worker, CountWorker, 0, 0, 65536);
      break;
    case IDM_STRESS:
      // All three are set before the thread exists; its first text may arrive at once, and wpPane
      // must already expect number 1.
      g_demo->stressing = true;
      g_demo->nextStressText = 1;
      g_demo->stressOutOfOrder = 0;
      DosCreateThread(&g_demo->worker, StressWorker, 0, 0, 65536);
      break;
    case IDM_ASK:
      DosCreateThread(&g_demo->worker, AskWorker, 0, 0, 65536);
      break;
    case IDM_DIALOG: WinDlgBox(HWND_DESKTOP, g_demo->client, wpDemoDlg, 0, DLG_DEMO, nullptr); break;
    case IDM_SHADOW:
      // The object has a null handle on failure. CO_UPDATEIFEXISTS lets the command be repeated
      // with the shadow already there.
      if (!WinCreateObject("WPShadow", "Demo folder", "SHADOWID=C:\\DOCS;OPEN=DEFAULT",
                           "<WP_DESKTOP>", CO_UPDATEIFEXISTS))
        WinMessageBox(HWND_DESKTOP, g_demo->client, "Unable to create folder.", "Error", 0,
                      MB_OK | MB_ERROR | MB_MOVEABLE);
      break;
    case IDM_BEEP: DosBeep(440, 50); break;
    case IDM_REFUSEDROPS: g_demo->refuseDrops = !g_demo->refuseDrops; break;
    case IDM_HELPINDEX:
      // HM_DISPLAY_HELP returns 0 on success, so any other result leads to the message, as does a
      // help instance that could not be made.
      if (!g_demo->help ||
          WinSendMsg(g_demo->help, HM_DISPLAY_HELP, MPFROM2SHORT(1, 0), MPFROMSHORT(HM_RESOURCEID)))
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Help not available.", "Error", 0,
                      MB_OK | MB_ERROR | MB_MOVEABLE);
      break;
  }
}

// --- drops: every dropped file becomes a list entry ----------------------
MRESULT DragOver(MPARAM mp1) {
  // The structure belongs to the source of the drag and must be accessed before its contents can
  // be used.
  DrgAccessDraginfo(static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)));
  return MRFROM2SHORT(g_demo->refuseDrops ? DOR_NODROP : DOR_DROP, DO_UNKNOWN);
}

void Drop(MPARAM mp1) {
  auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
  DrgAccessDraginfo(info);
  if (info->hwndSource == g_demo->client) {  // our own drag, come back
    DrgFreeDraginfo(info);
    return;
  }
  for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
    PDRAGITEM item = DrgQueryDragitemPtr(info, i);
    char container[256], source[256], entry[512];
    DrgQueryStrName(item->hstrContainerName, sizeof container, container);
    DrgQueryStrName(item->hstrSourceName, sizeof source, source);
    // Joined without a separator, as the container name brings its own backslash: "C:\DOCS\" and
    // "A.TXT" give "C:\DOCS\A.TXT".
    std::snprintf(entry, sizeof entry, "%s%s", container, source);
    WinSendMsg(g_demo->list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(entry));
  }
  DrgFreeDraginfo(info);
}

// Stacks the three strips from the bottom up: status bar at 0, the list above it, the toolbar at
// the top. The list gets the height the other two leave.
void Layout(LONG cx, LONG cy) {
  WinSetWindowPos(g_demo->toolbar, HWND_TOP, 0, cy - TOOLBAR_HEIGHT, cx, TOOLBAR_HEIGHT,
                  SWP_MOVE | SWP_SIZE | SWP_SHOW);
  WinSetWindowPos(g_demo->list, HWND_TOP, 0, STATUS_HEIGHT, cx,
                  cy - TOOLBAR_HEIGHT - STATUS_HEIGHT, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  // The status bar's handle is not stored; it is found as the parent of the pane.
  WinSetWindowPos(WinQueryWindow(g_demo->pane, QW_PARENT), HWND_TOP, 0, 0, cx, STATUS_HEIGHT,
                  SWP_MOVE | SWP_SIZE | SWP_SHOW);
  // Relative to the status bar, not the client: a margin of 2 on each side takes 4 off both width
  // and height.
  WinSetWindowPos(g_demo->pane, HWND_TOP, 2, 2, cx - 4, STATUS_HEIGHT - 4,
                  SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

MRESULT EXPENTRY wpDemoClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      // Stored here because WinCreateStdWindow has not returned yet, while the children made below
      // can already cause messages that use it.
      g_demo->client = hwnd;
      // The sizes given to the children here are provisional; Layout sets the real ones on
      // WM_SIZE.
      g_demo->toolbar = WinCreateWindow(hwnd, "ToolbarClass", "", WS_VISIBLE, 0, 0, 10,
                                        TOOLBAR_HEIGHT, hwnd, HWND_TOP, ID_TOOLBAR, nullptr, nullptr);
      g_demo->list = WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL, 0, 0, 10,
                                     10, hwnd, HWND_TOP, ID_LIST, nullptr, nullptr);
      g_demo->listProc = WinSubclassWindow(g_demo->list, wpList);
      HWND bar = WinCreateWindow(hwnd, "StatusbarClass", "", WS_VISIBLE, 0, 0, 10, STATUS_HEIGHT,
                                 hwnd, HWND_TOP, ID_STATUSBAR, nullptr, nullptr);
      g_demo->pane = WinCreateWindow(bar, WC_STATIC, "Ready", WS_VISIBLE | SS_TEXT, 2, 2, 10, 10,
                                     bar, HWND_TOP, ID_PANE, nullptr, nullptr);
      g_demo->paneProc = WinSubclassWindow(g_demo->pane, wpPane);
      HPS hps = WinGetPS(hwnd);
      g_demo->picture = GpiLoadBitmap(hps, 0, BMP_PICTURE, 18, 18);
      WinReleasePS(hps);
      return 0;
    }
    case WM_SIZE: Layout(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)); return 0;
    case WM_PAINT: {
      RECTL update;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
      WinFillRect(hps, &update, SYSCLR_WINDOW);
      WinEndPaint(hps);
      return 0;
    }
    case WM_COMMAND: Command(SHORT1FROMMP(mp1)); return 0;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == ID_LIST && SHORT2FROMMP(mp1) == LN_ENTER) {
        SHORT at = SHORT1FROMMR(WinSendMsg(g_demo->list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
        std::string text = "You chose " + (at == LIT_NONE ? std::string("nothing") : ListText(g_demo->list, at));
        WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), "Information", 0,
                      MB_OK | MB_INFORMATION | MB_MOVEABLE);
      }
      return 0;
    case UM_RESULT: {
      char text[32];
      std::snprintf(text, sizeof text, "result %lu", (unsigned long)LONGFROMMP(mp1));
      WinSendMsg(g_demo->list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
      return 0;
    }
    case UM_WORKDONE: {
      // A copy, because DosWaitThread writes the id of the ended thread back through the pointer.
      // The wait is short: after its last post a worker only has its queue and anchor block left
      // to release.
      TID tid = g_demo->worker;
      DosWaitThread(&tid, DCWW_WAIT);
      ULONG mismatches = LONGFROMMP(mp1);
      if (g_demo->stressing) {
        // Texts missing at the end cause no error in wpPane, as nothing follows them. If the last
        // one never came, the counter stands at STRESS_TEXTS, and that adds one mismatch.
        if (g_demo->nextStressText != STRESS_TEXTS + 1) ++mismatches;
        mismatches += g_demo->stressOutOfOrder;
        g_demo->stressing = false;
      }
      char text[48];
      std::snprintf(text, sizeof text, "Worker done: %lu mismatches", (unsigned long)mismatches);
      WinSetWindowText(g_demo->frame, text);
      return 0;
    }
    case UM_ASKED: {
      TID tid = g_demo->worker;
      DosWaitThread(&tid, DCWW_WAIT);
      char text[48];
      std::snprintf(text, sizeof text, "Worker asked: %lu", (unsigned long)LONGFROMMP(mp1));
      WinSetWindowText(g_demo->frame, text);
      return 0;
    }
    case UM_LISTBUTTON2: DragSelectedOut(); return 0;
    case UM_REPAINT:
      // Invalidating alone would leave the painting until the queue has nothing more urgent;
      // WinUpdateWindow has it done now, amid the incoming texts.
      WinInvalidateRect(g_demo->toolbar, nullptr, FALSE);
      WinUpdateWindow(g_demo->toolbar);
      return 0;
    case DM_DRAGOVER: return DragOver(mp1);
    case DM_DRAGLEAVE: return 0;
    case DM_DROP: Drop(mp1); return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

int DemoMain(int argc, char** argv) {
  Demo demo;
  g_demo = &demo;
  // Recorded before any window exists, for wpPane to compare with the thread on which each text
  // arrives.
  demo.mainThread = std::this_thread::get_id();
  demo.hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(demo.hab, 0);
  if (!WinRegisterClass(demo.hab, "DemoClient", wpDemoClient, CS_SIZEREDRAW, 4) ||
      !WinRegisterClass(demo.hab, "ToolbarClass", wpToolbar, CS_SIZEREDRAW, 4) ||
      !WinRegisterClass(demo.hab, "StatusbarClass", wpStatusbar, CS_SIZEREDRAW, 4))
    return 1;
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_TASKLIST | FCF_ACCELTABLE;
  // The frame is made without being shown. WM_CREATE runs inside this call, so all children exist
  // when it returns.
  demo.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "DemoClient", "Demo", 0, 0, ID_DEMO,
                                  &demo.client);
  if (!demo.frame) return 1;

  // The help library lies beside the program.
  std::string dir = argv[0];
  // "C:\APPS\DEMO.EXE" becomes "C:\APPS", and the library "C:\APPS\DEMO.HLP".
  dir = dir.substr(0, dir.find_last_of('\\'));
  std::string library = dir + "\\DEMO.HLP";
  HELPINIT init;
  std::memset(&init, 0, sizeof init);
  init.cb = sizeof init;
  init.pszHelpWindowTitle = const_cast<PSZ>("Demo Help");
  init.pszHelpLibraryName = library.data();
  // A failure is not fatal: help stays 0, and the menu command then says that help is not
  // available.
  demo.help = WinCreateHelpInstance(demo.hab, &init);
  if (demo.help) WinAssociateHelpInstance(demo.help, demo.frame);

  WinSetWindowPos(demo.frame, HWND_TOP, 40, 40, 420, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  if (argc > 1) WinSetWindowText(demo.frame, argv[1]);

  QMSG qmsg;
  while (WinGetMsg(demo.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(demo.hab, &qmsg);

  if (demo.help) WinDestroyHelpInstance(demo.help);
  if (demo.picture) GpiDeleteBitmap(demo.picture);
  WinDestroyWindow(demo.frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(demo.hab);
  // Cleared only after the windows are gone, since wpList and wpPane still reach their original
  // procedures through it while being destroyed.
  g_demo = nullptr;
  return 0;
}
