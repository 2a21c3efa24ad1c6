// Dialogs from templates: creation in dialog units, the modal loop, the
// default dialog procedure (Enter, Esc, Tab, arrows within a group,
// mnemonics) and the dialog item calls.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "resources.h"
#include "wininternal.h"
#include "wintree.h"

namespace os2p::win {

// Declared outside the unnamed namespace below; inside it the name would mean a separate function
// local to this file.
bool CallDefaultHelpHandler(HWND hwnd, MPARAM mp1, MPARAM mp2);

namespace {

// Guards g_observer, which may be replaced on one thread while another reports a dialog.
std::mutex g_observerMutex;
DialogObserver g_observer;

// Copies the observer under the lock and calls the copy after releasing it, so an observer may
// itself call SetDialogObserver without deadlocking.
void Notify(HWND hwnd, ULONG id, bool dismissed) {
  DialogObserver obs;
  {
    std::lock_guard lock(g_observerMutex);
    obs = g_observer;
  }
  if (obs) obs(hwnd, id, dismissed);
}

// Packs the parameters as a four-byte total, then id, length and value for each, with values
// padded to four bytes. A single 5-byte value takes 8 + 8 bytes, so the total says 16 and the
// block is 20 long. The total leaves out its own four bytes; an empty list gives a total of 0.
std::vector<BYTE> PresParamBlock(const std::vector<res::PresParam>& params) {
  std::vector<BYTE> block(4, 0);
  for (const auto& p : params) {
    size_t at = block.size();
    ULONG cb = ULONG(p.value.size());
    block.resize(at + 8 + ((cb + 3) & ~3u), 0);
    std::memcpy(&block[at], &p.id, 4);
    std::memcpy(&block[at + 4], &cb, 4);
    // With an empty last value, at + 8 is already the end of the block and must not be indexed.
    if (cb) std::memcpy(&block[at + 8], p.value.data(), cb);
  }
  ULONG total = ULONG(block.size() - 4);
  std::memcpy(block.data(), &total, 4);
  return block;
}

// Predefined classes are compared by their "#n" name. A window whose information cannot be had
// matches no class.
bool IsClass(HWND hwnd, const char* name) {
  WindowInfo info;
  return QueryWindowInfo(hwnd, &info) && info.className == name;
}

bool IsPushButton(HWND hwnd) {
  if (!IsClass(hwnd, "#3")) return false;
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  // Only the button type bits are compared, so a push button that also carries BS_DEFAULT still
  // counts.
  return (style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

bool Usable(HWND hwnd) { return WinIsWindowVisible(hwnd) && WinIsWindowEnabled(hwnd); }

// The dialog's direct child that holds hwnd.
HWND ItemOf(HWND hwndDlg, HWND hwnd) {
  // The climb matters when the focus sits in a window nested inside a control: the group and tab
  // searches know direct children only. Gives 0 when hwnd is the dialog itself or lies outside it.
  for (HWND h = hwnd; h && !IsDesktopOrObject(h); h = WinQueryWindow(h, QW_PARENT))
    if (WinQueryWindow(h, QW_PARENT) == hwndDlg) return h;
  return 0;
}

// Finds the tab stop after or before the item holding from, wrapping at both ends. When from is 0
// or is not itself a stop, the search starts at the first stop, or at the last one going
// backwards. Returns 0 if no visible, enabled stop exists.
HWND NextTabStop(HWND hwndDlg, HWND from, bool backwards) {
  std::vector<HWND> items = ChildWindows(hwndDlg);
  std::vector<HWND> stops;
  for (HWND h : items)
    if ((WinQueryWindowULong(h, QWL_STYLE) & WS_TABSTOP) && Usable(h)) stops.push_back(h);
  if (stops.empty()) return 0;
  auto it = std::find(stops.begin(), stops.end(), ItemOf(hwndDlg, from));
  if (it == stops.end()) return backwards ? stops.back() : stops.front();
  long i = long(it - stops.begin()) + (backwards ? -1 : 1);
  long n = long(stops.size());
  // Adding n before the second remainder keeps the index from going negative: with three stops,
  // stepping back from 0 gives (-1 + 3) % 3 = 2.
  return stops[size_t((i % n + n) % n)];
}

// The controls of from's group: from the item with WS_GROUP at or before
// it to the item before the next WS_GROUP.
std::vector<HWND> GroupOf(HWND hwndDlg, HWND item) {
  std::vector<HWND> items = ChildWindows(hwndDlg);
  auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return {};
  // An item with WS_GROUP is its own start. With A and C marked in A B C D, the group of B is A B
  // and that of C is C D. Without a mark before the item, the group begins at the first child.
  auto start = it;
  while (start != items.begin() && !(WinQueryWindowULong(*start, QWL_STYLE) & WS_GROUP)) --start;
  auto end = it + 1;
  while (end != items.end() && !(WinQueryWindowULong(*end, QWL_STYLE) & WS_GROUP)) ++end;
  return std::vector<HWND>(start, end);
}

HWND DefaultButton(HWND hwndDlg) {
  for (HWND h : ChildWindows(hwndDlg))
    if (IsPushButton(h) && (WinQueryWindowULong(h, QWL_STYLE) & BS_DEFAULT) && Usable(h)) return h;
  return 0;
}

// Takes the character after the first tilde in lower case, so "E~xit" gives x. Without a tilde, or
// with it at the very end, the result is 0.
char MnemonicOf(HWND hwnd) {
  std::string text = RecordText(hwnd);
  size_t at = text.find('~');
  return at != std::string::npos && at + 1 < text.size()
             ? char(std::tolower(static_cast<unsigned char>(text[at + 1])))
             : 0;
}

// Returns true when the key is used up, even if nothing visible happened: Enter without a default
// button and Tab without a tab stop are still swallowed. Key releases are left alone, so one press
// acts once.
bool HandleDialogKey(HWND hwndDlg, USHORT fs, USHORT ch, USHORT vk) {
  if (fs & KC_KEYUP) return false;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND item = ItemOf(hwndDlg, focus);
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_NEWLINE:
      case VK_ENTER: {
        // A focused push button wins over the default one.
        HWND target = item && IsPushButton(item) ? item : DefaultButton(hwndDlg);
        if (target) WinSendMsg(target, BM_CLICK, MPFROMSHORT(FALSE), 0);
        return true;
      }
      case VK_ESC:
        // Posted as a command instead of dismissing here, so the dialog's own procedure sees the
        // cancel and can refuse it.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
      case VK_TAB:
      case VK_BACKTAB:
        if (HWND next = NextTabStop(hwndDlg, focus, vk == VK_BACKTAB || (fs & KC_SHIFT)))
          WinSetFocus(HWND_DESKTOP, next);
        return true;
      case VK_UP:
      case VK_DOWN:
      case VK_LEFT:
      case VK_RIGHT: {
        if (!item) return false;
        std::vector<HWND> group = GroupOf(hwndDlg, item);
        std::vector<HWND> usable;
        // Static texts and unusable controls are stepped over. With fewer than two candidates left
        // there is nowhere to move, and the arrow key is reported as not handled.
        for (HWND h : group)
          if (Usable(h) && !IsClass(h, "#5")) usable.push_back(h);
        auto it = std::find(usable.begin(), usable.end(), item);
        if (usable.size() < 2 || it == usable.end()) return false;
        long i = long(it - usable.begin()) + ((vk == VK_UP || vk == VK_LEFT) ? -1 : 1);
        long n = long(usable.size());
        HWND next = usable[size_t((i % n + n) % n)];
        WinSetFocus(HWND_DESKTOP, next);
        // The type bits have this meaning for buttons only, hence the class check as well. The
        // click makes the selection follow the focus among automatic radio buttons.
        if ((WinQueryWindowULong(next, QWL_STYLE) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON &&
            IsClass(next, "#3"))
          WinSendMsg(next, BM_CLICK, 0, 0);
        return true;
      }
      default: break;
    }
  }
  // Mnemonics: with Alt anywhere, alone when the focus is not in an entry field.
  bool inEntry = item && (IsClass(item, "#6") || IsClass(item, "#10"));
  // Requiring a non-zero ch matters because MnemonicOf gives 0 for a control without a mnemonic,
  // which would otherwise match a zero character.
  if ((fs & KC_CHAR) && ch && ((fs & KC_ALT) || !inEntry)) {
    char key = char(std::tolower(ch & 0xff));
    std::vector<HWND> items = ChildWindows(hwndDlg);
    for (size_t i = 0; i < items.size(); ++i) {
      // The first enabled match in child order takes the key, so a later control with the same
      // mnemonic is not reached.
      if (MnemonicOf(items[i]) != key || !WinIsWindowEnabled(items[i])) continue;
      HWND target = items[i];
      // A static text or group box hands its mnemonic to the next control.
      if ((IsClass(target, "#5")) && i + 1 < items.size()) target = items[i + 1];
      WinSetFocus(HWND_DESKTOP, target);
      if (IsClass(target, "#3")) WinSendMsg(target, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

}  // namespace

// PM measures dialog units in the system font's character cell (a quarter
// of its width, an eighth of its height), whatever font the template gives
// its controls: a template's sizes leave room for its texts in that font.
void DialogUnits(HWND, double* px, double* py) {
  const std::string font = "10.System Proportional";
  double cx = 6, cy = 12;
  OnGui([&] { TheBackend().FontMetrics(font, &cx, &cy); });
  *px = cx / 4.0;
  *py = cy / 8.0;
}

void SetDialogObserver(DialogObserver observer) {
  std::lock_guard lock(g_observerMutex);
  g_observer = std::move(observer);
}

}  // namespace os2p::win

using namespace os2p::win;

// Builds the dialog hidden, lays out its items, and only then installs the dialog procedure and
// sends WM_INITDLG. It does not run the loop; WinProcessDlg does, relying on the DialogState
// attached here. Returns 0 when the template or procedure is absent or the frame cannot be made.
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams) {
  std::optional<res::DialogTemplate> tmpl = res::LoadDialogTemplate(hmod, idDlg);
  if (!tmpl || !pfnDlgProc) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  if (!hwndParent) hwndParent = HWND_DESKTOP;
  FRAMECDATA fc{};
  fc.cb = sizeof fc;
  fc.flCreateFlags = tmpl->frameFlags;
  std::vector<BYTE> framePP = PresParamBlock(tmpl->presParams);
  // WS_VISIBLE is held back so that the unfinished, still zero-sized frame does not show; the
  // template's own flag is looked at again at the end.
  HWND dlg = WinCreateWindow(hwndParent, WC_FRAME, tmpl->title.c_str(), tmpl->style & ~WS_VISIBLE, 0, 0,
                             0, 0, hwndOwner, HWND_TOP, idDlg, &fc, framePP.data());
  if (!dlg) return 0;
  WindowPtr w = Lookup(dlg);
  {
    std::lock_guard lock(TreeLock());
    w->dialog = std::make_shared<DialogState>();
    w->dialog->idDlg = idDlg;
  }
  if (tmpl->frameFlags & FCF_TITLEBAR)
    WinCreateWindow(dlg, WC_TITLEBAR, tmpl->title.c_str(), WS_VISIBLE, 0, 0, 0, 0, dlg, HWND_TOP,
                    FID_TITLEBAR, nullptr, nullptr);

  double ux, uy;
  DialogUnits(dlg, &ux, &uy);
  auto X = [&](LONG v) { return LONG(std::lround(v * ux)); };
  auto Y = [&](LONG v) { return LONG(std::lround(v * uy)); };
  // The host draws the title bar outside the window, so the template's
  // height is all client area; grow it where a control reaches past it.
  LONG top = tmpl->cy;
  // For a template 100 units high, an item at y 95 with height 10 raises the top to 95 + 10 + 2 =
  // 107.
  for (const auto& item : tmpl->items) top = std::max<LONG>(top, item.y + item.cy + 2);
  WinSetWindowPos(dlg, 0, X(tmpl->x), Y(tmpl->y), X(tmpl->cx), Y(top), SWP_MOVE | SWP_SIZE);

  for (const auto& item : tmpl->items) {
    std::vector<BYTE> pp = PresParamBlock(item.presParams);
    std::string cls = item.className;
    PCSZ pszClass = cls.c_str();
    if (cls.size() > 1 && cls[0] == '#') {
      // A name such as "#3" becomes the pseudo-pointer 0xffff0003, the form in which PM passes
      // predefined classes.
      pszClass = reinterpret_cast<PCSZ>(uintptr_t(0xffff0000UL | std::stoul(cls.substr(1))));
    }
    // HWND_BOTTOM puts each item behind the earlier ones, so the Z-order follows the template's
    // order.
    WinCreateWindow(dlg, pszClass, item.text.c_str(), item.style, X(item.x), Y(item.y), X(item.cx),
                    Y(item.cy), dlg, HWND_BOTTOM, item.id,
                    item.ctlData.empty() ? nullptr : const_cast<BYTE*>(item.ctlData.data()),
                    item.presParams.empty() ? nullptr : pp.data());
  }
  // Subclassing after the items exist means pfnDlgProc does not see the messages of their
  // creation, and can find them all by id in WM_INITDLG.
  WinSubclassWindow(dlg, pfnDlgProc);
  HWND first = NextTabStop(dlg, 0, false);
  MRESULT placed = CallWindowProc(dlg, WM_INITDLG, MPFROMHWND(first), pCreateParams);
  // The procedure may have destroyed the dialog during WM_INITDLG.
  if (!WinIsWindow(0, dlg)) return 0;
  // A non-zero reply says that the procedure has set the focus itself, which must not be
  // overridden.
  if (!placed && first) WinSetFocus(HWND_DESKTOP, first);
  if (tmpl->style & WS_VISIBLE) {
    WindowPtr d = Lookup(dlg);
    // A dialog dismissed during WM_INITDLG stays hidden; WinProcessDlg then returns its result
    // without entering the loop.
    if (d && d->dialog && !d->dialog->dismissed)
      WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
  }
  return dlg;
}

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  WindowPtr w = Lookup(hwndDlg);
  if (!w || !w->dialog) {
    SetError(PMERR_INVALID_HWND);
    return DID_ERROR;
  }
  // This reference keeps the state, and so the result, alive if the window is destroyed while the
  // loop runs.
  std::shared_ptr<DialogState> state = w->dialog;
  if (!state->dismissed) {
    WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    // Activation leaves the focus on the dialog itself, which is not one of
    // its items: the first tab stop takes it then.
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (!focus || focus == hwndDlg || !WinIsChild(focus, hwndDlg)) {
      if (HWND first = NextTabStop(hwndDlg, 0, false)) WinSetFocus(HWND_DESKTOP, first);
    }
    ModalLoop loop(w->owner);
    // The loop lives on this stack frame. WinDismissDlg reaches it through this pointer, which
    // therefore has to be cleared once Run returns.
    state->loop = &loop;
    Notify(hwndDlg, state->idDlg, false);
    ULONG r = loop.Run(0);
    state->loop = nullptr;
    // The loop can also end without WinDismissDlg; its return value then becomes the dialog's
    // result.
    if (!state->dismissed) {
      state->dismissed = true;
      state->result = r;
    }
  }
  Notify(hwndDlg, state->idDlg, true);
  return state->result;
}

ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams) {
  HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (!dlg) return DID_ERROR;
  ULONG result = WinProcessDlg(dlg);
  WinDestroyWindow(dlg);
  // The owner may have gone while the dialog ran, so it is checked before its top-level frame is
  // activated again.
  if (hwndOwner && WinIsWindow(0, hwndOwner)) {
    HWND top = TopLevelFrameOf(hwndOwner);
    if (top) WinSetActiveWindow(HWND_DESKTOP, top);
  }
  return result;
}

// Hides the dialog and ends its loop but does not destroy the window, so WinDlgBox or the caller
// can still read its controls. The first result stands: dismissing with 1 and then with 2 returns
// TRUE both times and keeps 1.
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  WindowPtr w = Lookup(hwndDlg);
  if (!w || !w->dialog) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  std::shared_ptr<DialogState> state = w->dialog;
  if (state->dismissed) return TRUE;
  // Set before the window is hidden, so that a dismissal made in response to the hiding returns
  // early.
  state->dismissed = true;
  state->result = usResult;
  WinShowWindow(hwndDlg, FALSE);
  if (state->loop) state->loop->End(usResult);
  return TRUE;
}

MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      return 0;
    case WM_CHAR:
      return MRFROMLONG(HandleDialogKey(hwndDlg, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2),
                                        SHORT2FROMMP(mp2)));
    case WM_COMMAND:
      // Unless the dialog procedure handles the command itself, any command closes the dialog with
      // the command's id as the result.
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return 0;
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    case WM_HELP:
      CallDefaultHelpHandler(hwndDlg, mp1, mp2);
      return 0;
    default:
      return FrameWndProc(hwndDlg, msg, mp1, mp2);
  }
}

MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSetWindowText(item, pszText) : FALSE;
}

ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) {
    // An unknown item leaves the caller with an empty string instead of old buffer contents.
    if (pszText && lMaxText > 0) *pszText = 0;
    return 0;
  }
  return ULONG(WinQueryWindowText(item, lMaxText, pszText));
}

LONG APIENTRY WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinQueryWindowTextLength(item) : 0;
}

BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
  // The same bits read differently by sign: 65535 gives "-1" when signed and "65535" otherwise.
  std::string text = fSigned ? std::to_string(SHORT(usValue)) : std::to_string(usValue);
  return WinSetDlgItemText(hwndDlg, idItem, text.c_str());
}

// Fails on empty text, trailing characters and values out of range, leaving *pResult unwritten. An
// unsigned 65535 is stored as the bit pattern of -1, so the caller reads it back as a USHORT.
BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned) {
  char buf[16];
  if (!pResult || !WinQueryDlgItemText(hwndDlg, idItem, sizeof buf, buf)) return FALSE;
  char* end = nullptr;
  long v = std::strtol(buf, &end, 10);
  if (end == buf || *end || v < (fSigned ? -32768 : 0) || v > (fSigned ? 32767 : 65535)) return FALSE;
  *pResult = SHORT(v);
  return TRUE;
}
