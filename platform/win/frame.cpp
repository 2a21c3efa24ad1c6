// The default window procedure, frames and their controls, menus loaded
// from resources, and accelerator tables.
#include <algorithm>
#include <cstring>

#include "resources.h"
#include "wininternal.h"
#include "wintree.h"

namespace os2p::win {

bool CallDefaultHelpHandler(HWND hwnd, MPARAM mp1, MPARAM mp2);

namespace {

// Guards both the table map and the handle counter. A handle is only a key into the map, so a
// window or queue may go on holding one whose table has been erased; a later lookup then finds no
// entries.
std::mutex g_accelMutex;
std::map<HACCEL, std::vector<ACCEL>> g_accels;
HACCEL g_nextAccel = 0x5000;

// Takes over the entries and files them under the next number, counting up from 0x5000. A
// destroyed table's number is not passed on to the next table, and 0 is left to mean no table.
HACCEL NewAccel(std::vector<ACCEL> entries) {
  std::lock_guard lock(g_accelMutex);
  HACCEL h = g_nextAccel++;
  g_accels[h] = std::move(entries);
  return h;
}

// Decides whether one key press fits one entry. Ctrl and Alt must agree exactly, so an entry
// without AF_CONTROL is refused while Ctrl is down; Shift is judged differently for virtual keys
// and for characters.
bool Matches(const ACCEL& a, USHORT fs, USHORT ch, USHORT vk) {
  bool ctrl = fs & KC_CTRL, alt = fs & KC_ALT, shift = fs & KC_SHIFT;
  if (((a.fs & AF_CONTROL) != 0) != ctrl || ((a.fs & AF_ALT) != 0) != alt) return false;
  if (a.fs & AF_VIRTUALKEY) {
    // Shift has to agree exactly here because the virtual key code is the same with and without
    // it: an entry for a function key without AF_SHIFT does not fire on Shift plus that key.
    return (fs & KC_VIRTUALKEY) && vk == a.key && ((a.fs & AF_SHIFT) != 0) == shift;
  }
  // No scan code is passed in, so there is nothing to compare such an entry with.
  if (a.fs & AF_SCANCODE) return false;
  // Characters: the character itself tells upper from lower case.
  if (!ch || ch != a.key) return false;
  // Without AF_SHIFT either Shift state will do: key 65 fits the character A whether Shift or Caps
  // Lock produced it. With AF_SHIFT, Shift must be down as well.
  return !(a.fs & AF_SHIFT) || shift;
}

// Posts the command, so it waits in the target's queue instead of running inside the key's
// handling. AF_SYSCOMMAND wins over AF_HELP if an entry has both, and the FALSE in mp2 says the
// command did not come from the pointer.
bool PostAccel(HWND target, const ACCEL& a) {
  ULONG msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
  return WinPostMsg(target, msg, MPFROMSHORT(a.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
}

// Runs the registrations once per process, though each WinCreateMsgQueue call comes through here;
// a second thread arriving meanwhile waits in call_once until the classes are there.
void EnsureCoreClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The class number is the low 16 bits alone: 0xffff0001 & 0xffff is 1.
    RegisterPredefinedClass(0xffff0001UL & 0xffff, FrameWndProc, CS_FRAME, 8);
    RegisterPredefinedClass(9, WinDefWindowProc, 0, 0);  // WC_TITLEBAR
  });
}

}  // namespace

void InitCoreClasses() { EnsureCoreClasses(); }

// Gives null for an unknown handle. The pointer leads into the map itself: adding other tables
// does not move the entries, but destroying this table ends the pointer's life.
const std::vector<ACCEL>* AccelTableEntries(HACCEL haccel) {
  std::lock_guard lock(g_accelMutex);
  auto it = g_accels.find(haccel);
  return it == g_accels.end() ? nullptr : &it->second;
}

// Offers a key press to the accelerator tables from the inside out: the frame around the window,
// each enclosing frame up to the top level, then the thread's queue. The first matching entry ends
// the search, and the result is whether its message could be posted.
bool TranslateAccelKey(HWND hwnd, USHORT fs, USHORT ch, USHORT vk) {
  if (fs & KC_KEYUP) return false;
  for (HWND frame = FrameOf(hwnd); frame; frame = FrameOf(WinQueryWindow(frame, QW_PARENT))) {
    HACCEL haccel;
    {
      WindowPtr w = Lookup(frame);
      std::lock_guard lock(TreeLock());
      // A frame without a table yields 0, which no table has as its handle, so the lookup below
      // finds nothing and the walk goes on outward.
      haccel = w ? w->accel : 0;
    }
    std::vector<ACCEL> entries;
    {
      // The entries are copied so that matching and posting happen with the lock released.
      std::lock_guard lock(g_accelMutex);
      auto it = g_accels.find(haccel);
      if (it != g_accels.end()) entries = it->second;
    }
    for (const ACCEL& a : entries)
      if (Matches(a, fs, ch, vk)) return PostAccel(frame, a);
    if (WinQueryWindow(frame, QW_PARENT) == HWND_DESKTOP) break;
  }
  // The queue's table is tried last, so an entry in a frame's own table takes precedence over one
  // for the same key here.
  if (auto q = CurrentQueue()) {
    std::vector<ACCEL> entries;
    {
      std::lock_guard lock(g_accelMutex);
      auto it = g_accels.find(q->accel);
      if (it != g_accels.end()) entries = it->second;
    }
    // This table belongs to no particular frame, so its command goes to the top-level frame, or to
    // the window itself when it is in none.
    HWND target = TopLevelFrameOf(hwnd);
    for (const ACCEL& a : entries)
      if (Matches(a, fs, ch, vk)) return PostAccel(target ? target : hwnd, a);
  }
  return false;
}

// Lays out the menu and client inside the frame. Coordinates start at the bottom left, so the menu
// is taken off the top and the client gets what remains: with a height of 400 and a menu of 20,
// the menu sits at y 380 and the client fills 0 to 380.
void FormatFrame(HWND hwndFrame) {
  RECTL r;
  if (!WinQueryWindowRect(hwndFrame, &r)) return;
  LONG top = r.yTop;
  HWND menu = WinWindowFromID(hwndFrame, FID_MENU);
  // A hidden menu takes no room, so the client then reaches the top of the frame.
  if (menu && (WinQueryWindowULong(menu, QWL_STYLE) & WS_VISIBLE)) {
    LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    WinSetWindowPos(menu, 0, 0, top - h, r.xRight, h, SWP_MOVE | SWP_SIZE);
    top -= h;
  }
  // A frame lower than its menu would give a negative height (10 - 20 = -10), which is clamped to
  // 0.
  if (HWND client = WinWindowFromID(hwndFrame, FID_CLIENT))
    WinSetWindowPos(client, 0, 0, 0, r.xRight, std::max<LONG>(top, 0), SWP_MOVE | SWP_SIZE);
}

// Keeps the frame's own state in its window record under the tree lock and passes what concerns
// the application to the FID_CLIENT child. Messages it does not handle, and forwarded ones when
// there is no client, end in WinDefWindowProc.
MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      // The create data may be null, in which case the record's frame flags are left alone.
      if (auto* fc = static_cast<PFRAMECDATA>(mp1)) {
        WindowPtr w = Lookup(hwnd);
        std::lock_guard lock(TreeLock());
        if (w) w->frameFlags = fc->flCreateFlags;
      }
      return 0;
    case WM_SIZE:
      FormatFrame(hwnd);
      return 0;
    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (wp && (wp->fsStatus & WPM_TEXT)) {
        std::string text = wp->pszText ? std::string(wp->pszText) : std::string();
        SetRecordText(hwnd, text);
        // The title bar's record is written directly; sending it this message instead would make
        // its default handler write the text back to the frame.
        if (HWND title = WinWindowFromID(hwnd, FID_TITLEBAR)) SetRecordText(title, text);
        if (Lookup(hwnd) && Lookup(hwnd)->native) OnGui([&] { TheBackend().TextChanged(hwnd); });
      }
      return MRFROMLONG(TRUE);
    }
    case WM_COMMAND:
    case WM_HELP:
    case WM_MENUSELECT:
    case WM_INITMENU:
    case WM_MENUEND:
    case WM_CONTROL:
      // Sent, not posted, so the client's answer goes back to whoever sent the message to the
      // frame; WM_MENUSELECT and WM_INITMENU senders can depend on that.
      if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WinSendMsg(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE:
      // A frame closes through its client, which decides what closing means.
      if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WinSendMsg(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE) {
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        // Posting lets the system command return before the close is handled. Other system
        // commands are absorbed here without effect.
        WinPostMsg(client ? client : hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_SETACCELTABLE: {
      WindowPtr w = Lookup(hwnd);
      std::lock_guard lock(TreeLock());
      if (w) w->accel = HACCEL(LONGFROMMP(mp1));
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYACCELTABLE: {
      WindowPtr w = Lookup(hwnd);
      std::lock_guard lock(TreeLock());
      return MRFROMLONG(w ? w->accel : 0);
    }
    case WM_SETICON: {
      WindowPtr w = Lookup(hwnd);
      {
        // The lock covers just the record. OnGui may wait for the GUI thread and run other queued
        // calls meanwhile, so it must come after the lock is released.
        std::lock_guard lock(TreeLock());
        if (w) w->icon = HPOINTER(LONGFROMMP(mp1));
      }
      // The back end learns of a new icon through the same notification as a new title.
      if (w && w->native) OnGui([&] { TheBackend().TextChanged(hwnd); });
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYICON: {
      WindowPtr w = Lookup(hwnd);
      std::lock_guard lock(TreeLock());
      return MRFROMLONG(w ? w->icon : 0);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2p::win

using namespace os2p::win;

// Supplies the behaviour of a window that leaves a message alone: text is kept in the window
// record, closing ends the thread's message loop, help goes to the installed handler, and the rest
// answers 0.
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (wp && (wp->fsStatus & WPM_TEXT)) {
        std::string text = wp->pszText ? std::string(wp->pszText) : std::string();
        SetRecordText(hwnd, text);
        WindowPtr w = Lookup(hwnd);
        // The title bar's text is the frame's text.
        if (w && w->cls && w->cls->name == "#9" && w->id == FID_TITLEBAR) SetRecordText(w->parent, text);
        if (w && w->native) OnGui([&] { TheBackend().TextChanged(hwnd); });
      }
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (!wp) return 0;
      std::string text = RecordText(hwnd);
      if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = ULONG(text.size());
      if ((wp->fsStatus & WPM_TEXT) && wp->pszText && wp->cchText) {
        // The buffer size counts the terminator: with cchText 5 the text "window" is cut to "wind"
        // plus a zero byte. The test above keeps out 0, for which the subtraction would wrap
        // round.
        size_t n = std::min<size_t>(text.size(), wp->cchText - 1);
        std::memcpy(wp->pszText, text.data(), n);
        wp->pszText[n] = 0;
      }
      return MRFROMLONG(TRUE);
    }
    case WM_CLOSE:
      // Window 0 means the calling thread's own queue; WinGetMsg there returns FALSE once it takes
      // this message.
      WinPostMsg(0, WM_QUIT, 0, 0);
      return 0;
    case WM_HELP:
      CallDefaultHelpHandler(hwnd, mp1, mp2);
      return 0;
    case WM_CONTROLPOINTER:
      // Handing back the pointer that was proposed leaves it unchanged.
      return mp2;
    case WM_MENUSELECT:
      // A window that does not look at menu selections lets the chosen item
      // post its command.
      return MRFROMLONG(TRUE);
    default:
      return 0;
  }
}

HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
  auto items = res::LoadMenuTemplate(hmod, idMenu);
  if (!items) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  // The menu starts with no size because FormatFrame places it, finding it by FID_MENU. The
  // template is a local, so the pointer to it is good only while WinCreateWindow runs.
  return WinCreateWindow(hwndFrame, WC_MENU, "", MS_ACTIONBAR | WS_VISIBLE, 0, 0, 0, 0, hwndFrame,
                         HWND_TOP, FID_MENU, &*items, nullptr);
}

HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable) {
  auto entries = res::LoadAccelTemplate(hmod, idAccelTable);
  if (!entries) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  return NewAccel(std::move(*entries));
}

// Copies cAccel entries out of the caller's table, which need not outlive the call.
HACCEL APIENTRY WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable) {
  if (!pAccelTable) return 0;
  return NewAccel(std::vector<ACCEL>(pAccelTable->aaccel, pAccelTable->aaccel + pAccelTable->cAccel));
}

// Windows and queues still holding the handle are not visited; their lookups just come up empty
// from now on.
BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel) {
  std::lock_guard lock(g_accelMutex);
  return g_accels.erase(haccel) ? TRUE : FALSE;
}

// Sets the table of a frame, or of the calling thread's queue when hwndFrame is 0. Handle 0 passes
// the check and removes the current table; another handle must name an existing one.
BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame) {
  if (haccel && !AccelTableEntries(haccel)) {
    SetError(PMERR_INVALID_HACCEL);
    return FALSE;
  }
  if (!hwndFrame) {
    auto q = CurrentQueue();
    if (!q) return FALSE;
    q->accel = haccel;
    return TRUE;
  }
  WindowPtr w = Lookup(hwndFrame);
  if (!w) return FALSE;
  std::lock_guard lock(TreeLock());
  w->accel = haccel;
  return TRUE;
}

HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame) {
  if (!hwndFrame) {
    auto q = CurrentQueue();
    return q ? q->accel : 0;
  }
  WindowPtr w = Lookup(hwndFrame);
  std::lock_guard lock(TreeLock());
  return w ? w->accel : 0;
}

// Turns a WM_CHAR message into the command it stands for, in the caller's own QMSG, where
// TranslateAccelKey would post a new message. Only the given table is searched, and on FALSE the
// message is unchanged.
BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg) {
  const std::vector<ACCEL>* entries = AccelTableEntries(haccel);
  if (!entries || !pqmsg || pqmsg->msg != WM_CHAR) return FALSE;
  // The key data is read out first because a match overwrites mp1 and mp2.
  USHORT fs = SHORT1FROMMP(pqmsg->mp1);
  USHORT ch = SHORT1FROMMP(pqmsg->mp2), vk = SHORT2FROMMP(pqmsg->mp2);
  if (fs & KC_KEYUP) return FALSE;
  for (const ACCEL& a : *entries) {
    if (!Matches(a, fs, ch, vk)) continue;
    pqmsg->hwnd = hwnd;
    pqmsg->msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
    pqmsg->mp1 = MPFROMSHORT(a.cmd);
    pqmsg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
    return TRUE;
  }
  return FALSE;
}

// Builds a frame with the children and resources its creation flags ask for. The frame stays
// hidden until the end, so it first appears complete and laid out. Menu, accelerator table and
// icon share the one resource id, and a missing one undoes the whole frame.
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG styleClient,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient) {
  // Cleared first so that each early return leaves the caller with no client handle.
  if (phwndClient) *phwndClient = 0;
  ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
  FRAMECDATA fc{};
  fc.cb = sizeof fc;
  fc.flCreateFlags = fcf;
  fc.hmodResources = USHORT(hmod);
  fc.idResources = USHORT(idResources);
  PCSZ title = pszTitle ? pszTitle : "";
  HWND frame = WinCreateWindow(hwndParent, WC_FRAME, title, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, 0,
                               HWND_TOP, idResources, &fc, nullptr);
  if (!frame) return 0;
  // Destroying the frame comes before setting the error, so nothing done during the destruction
  // can replace the code the caller reads.
  auto fail = [&] {
    WinDestroyWindow(frame);
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return HWND(0);
  };
  if (fcf & FCF_TITLEBAR)
    WinCreateWindow(frame, WC_TITLEBAR, title, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_TITLEBAR,
                    nullptr, nullptr);
  if (fcf & FCF_MENU) {
    if (!WinLoadMenu(frame, hmod, idResources)) return fail();
  }
  if (fcf & FCF_ACCELTABLE) {
    HACCEL haccel = WinLoadAccelTable(0, hmod, idResources);
    if (!haccel) return fail();
    WinSetAccelTable(0, haccel, frame);
  }
  if (fcf & FCF_ICON) {
    HPOINTER icon = WinLoadPointer(HWND_DESKTOP, hmod, idResources);
    if (!icon) return fail();
    WinSendMsg(frame, WM_SETICON, MPFROMLONG(icon), 0);
  }
  // The client comes after the last step that can call fail(), so its window procedure does not
  // run for a frame that lacks a resource.
  if (pszClientClass && *pszClientClass) {
    HWND client = WinCreateWindow(frame, pszClientClass, "", styleClient | WS_VISIBLE, 0, 0, 0, 0,
                                  frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (phwndClient) *phwndClient = client;
  }
  if (fcf & FCF_SHELLPOSITION) {
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Three quarters of the screen with an eighth left on each side: on 640 by 480 the frame is at
    // 80, 60 and measures 480 by 360.
    WinSetWindowPos(frame, 0, cx / 8, cy / 8, cx * 3 / 4, cy * 3 / 4, SWP_MOVE | SWP_SIZE);
  }
  // Laid out here explicitly, so the children have their places even when FCF_SHELLPOSITION did
  // not size the frame.
  FormatFrame(frame);
  if (flStyle & WS_VISIBLE) WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
  return frame;
}
