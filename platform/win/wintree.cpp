// Window handles, classes, creation and destruction, window words, text,
// relationships and presentation parameters.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "wininternal.h"
#include "wintree.h"

namespace os2p::win {
namespace {

// The one store of windows and classes in the process. Its mutex is recursive because functions
// that hold it call others that lock it again, as FrameOf does with Lookup.
struct Tree {
  std::recursive_mutex mutex;
  std::unordered_map<HWND, WindowPtr> windows;
  std::map<std::string, std::shared_ptr<WindowClass>> classes;
  // Only ever counts up, so the handle of a destroyed window is not given out again short of a
  // wraparound, and a stale handle fails in Lookup instead of finding another window.
  HWND nextHandle = 0x80000100;
};

// Built on first use, which C++ makes thread-safe, and never deleted, so it can still be used
// while static objects are destroyed at exit.
Tree& TheTree() {
  static Tree* tree = [] {
    auto* t = new Tree;
    // Both roots are records like any other, which lets child lists and climbs up the tree work
    // without special cases. They have no class, so code that may meet a root tests cls for null.
    for (HWND root : {HWND(HWND_DESKTOP), HWND(HWND_OBJECT)}) {
      auto w = std::make_shared<Window>();
      w->hwnd = root;
      w->style = WS_VISIBLE;
      t->windows[root] = w;
    }
    return t;
  }();
  return *tree;
}

// The front of the list is the top of the z-order. Removing the child first prevents a double
// entry. With {A, B}, inserting C behind A gives {A, C, B}; a behind that is not in the list puts
// it at the bottom.
void InsertChild(Window& parent, HWND child, HWND behind) {
  auto& c = parent.children;
  c.erase(std::remove(c.begin(), c.end(), child), c.end());
  if (behind == HWND_TOP || behind == 0) {
    c.insert(c.begin(), child);
  } else if (behind == HWND_BOTTOM) {
    c.push_back(child);
  } else {
    auto it = std::find(c.begin(), c.end(), behind);
    c.insert(it == c.end() ? c.end() : it + 1, child);
  }
}

// Decides whether a new window gets a native counterpart. A chain that ends before reaching either
// root counts as not under the desktop.
bool UnderDesktop(HWND hwnd) {
  std::lock_guard lock(TreeLock());
  for (WindowPtr w = Lookup(hwnd); w; w = Lookup(w->parent)) {
    if (w->hwnd == HWND_DESKTOP) return true;
    if (w->hwnd == HWND_OBJECT) return false;
  }
  return false;
}

// Lists each window before its children; WinDestroyWindow relies on this order for WM_DESTROY.
void CollectSubtree(HWND hwnd, std::vector<HWND>* out) {
  out->push_back(hwnd);
  for (HWND child : ChildWindows(hwnd)) CollectSubtree(child, out);
}

}  // namespace

// Shared with the position and focus code. Release it before running a window procedure or a
// back-end call: these can wait for another thread that needs the lock itself.
std::recursive_mutex& TreeLock() { return TheTree().mutex; }

// The shared pointer keeps the record alive after the window has left the map, so holding one does
// not prove that the window still exists; look the handle up again after running a procedure.
// Fields that can change are to be read under TreeLock.
WindowPtr Lookup(HWND hwnd) {
  Tree& t = TheTree();
  std::lock_guard lock(t.mutex);
  auto it = t.windows.find(hwnd);
  return it == t.windows.end() ? nullptr : it->second;
}

bool IsDesktopOrObject(HWND hwnd) { return hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT; }

// A value whose bits above the low 16 are exactly 0xffff is a number and not a pointer: 0xffff0001
// becomes "#1". It must not be dereferenced, so this test comes before the string conversion. Null
// gives an empty name, which no class can have.
std::string ClassNameFromParam(PCSZ pszClass) {
  uintptr_t value = reinterpret_cast<uintptr_t>(pszClass);
  if (!pszClass) return {};
  if ((value >> 16) == 0xffff) return "#" + std::to_string(value & 0xffff);
  return pszClass;
}

std::shared_ptr<WindowClass> FindClass(const std::string& name) {
  Tree& t = TheTree();
  std::lock_guard lock(t.mutex);
  auto it = t.classes.find(name);
  return it == t.classes.end() ? nullptr : it->second;
}

void RegisterPredefinedClass(ULONG atom, PFNWP proc, ULONG style, ULONG cbWindowData) {
  auto cls = std::make_shared<WindowClass>();
  // The same "#n" form that ClassNameFromParam makes, so that lookups by number find it.
  cls->name = "#" + std::to_string(atom);
  cls->proc = proc;
  cls->style = style;
  cls->cbWindowData = cbWindowData;
  Tree& t = TheTree();
  std::lock_guard lock(t.mutex);
  t.classes[cls->name] = cls;
}

// Runs the procedure on the calling thread, so callers must already be on the window's own. The
// pointer is copied under the lock and called without it, since the procedure may send messages,
// subclass or destroy the window. A window that is gone answers 0.
MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc = nullptr;
  {
    WindowPtr w = Lookup(hwnd);
    if (!w) return 0;
    std::lock_guard lock(TreeLock());
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, mp1, mp2) : 0;
}

// Returns a copy, so callers can walk it while handlers add or remove children. An unknown parent
// gives an empty list.
std::vector<HWND> ChildWindows(HWND parent) {
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(parent);
  return w ? w->children : std::vector<HWND>{};
}

HWND FrameOf(HWND hwnd) {
  std::lock_guard lock(TreeLock());
  for (WindowPtr w = Lookup(hwnd); w && !IsDesktopOrObject(w->hwnd); w = Lookup(w->parent))
    if (w->isFrame) return w->hwnd;
  return 0;
}

namespace {
// Called with the tree locked.
WindowPtr TopLevelAncestor(HWND hwnd) {
  WindowPtr top;
  // Remembers the last record before the root: in desktop > A > B > C, starting at C, top becomes
  // C, B and then A. A root or an unknown handle leaves it null.
  for (WindowPtr w = Lookup(hwnd); w && !IsDesktopOrObject(w->hwnd); w = Lookup(w->parent)) top = w;
  return top;
}
}  // namespace

HWND TopLevelWindowOf(HWND hwnd) {
  std::lock_guard lock(TreeLock());
  WindowPtr top = TopLevelAncestor(hwnd);
  return top ? top->hwnd : 0;
}

HWND TopLevelFrameOf(HWND hwnd) {
  std::lock_guard lock(TreeLock());
  WindowPtr top = TopLevelAncestor(hwnd);
  // A top-level window that is not a frame gives 0, even if there is a frame somewhere between it
  // and hwnd.
  return top && top->isFrame ? top->hwnd : 0;
}

// One lock spans all the copying, so the fields belong to the same moment; EffectivelyVisible
// locks again inside it, which the recursive mutex allows. On failure info is left untouched.
bool QueryWindowInfo(HWND hwnd, WindowInfo* info) {
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w || !info) return false;
  info->hwnd = hwnd;
  info->className = w->cls ? w->cls->name : std::string();
  info->classStyle = w->cls ? w->cls->style : 0;
  info->proc = w->proc;
  info->style = w->style;
  info->id = w->id;
  info->parent = w->parent;
  info->owner = w->owner;
  info->x = w->x;
  info->y = w->y;
  info->cx = w->cx;
  info->cy = w->cy;
  info->text = w->text;
  info->isFrame = w->isFrame;
  info->isDialog = w->dialog != nullptr;
  info->visible = EffectivelyVisible(hwnd);
  info->enabled = !(w->style & WS_DISABLED);
  info->native = w->native;
  return true;
}

// Climbs until the desktop is reached, and each window on the way needs WS_VISIBLE. The object
// root has that bit too, so it is refused by handle. A broken chain ends with w null, which gives
// false.
bool EffectivelyVisible(HWND hwnd) {
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w) return false;
  for (; w && w->hwnd != HWND_DESKTOP; w = Lookup(w->parent)) {
    if (w->hwnd == HWND_OBJECT || !(w->style & WS_VISIBLE)) return false;
  }
  return w != nullptr;
}

// Adds up the offsets on the way to the root: a child at (10, 20) in a window at (100, 50) gives
// (110, 70). Roots and unknown handles give (0, 0).
POINTL DesktopOrigin(HWND hwnd) {
  std::lock_guard lock(TreeLock());
  POINTL p{0, 0};
  for (WindowPtr w = Lookup(hwnd); w && !IsDesktopOrObject(w->hwnd); w = Lookup(w->parent)) {
    p.x += w->x;
    p.y += w->y;
  }
  return p;
}

// Changes the record alone, with no message and no back-end call; WinSetWindowText is the way that
// goes through the window's procedure.
void SetRecordText(HWND hwnd, const std::string& text) {
  std::lock_guard lock(TreeLock());
  if (WindowPtr w = Lookup(hwnd)) w->text = text;
}

std::string RecordText(HWND hwnd) {
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  return w ? w->text : std::string();
}

// The caller shares ownership, so the data outlives a replacement by SetControlData or the end of
// the window for as long as the result is held.
std::shared_ptr<void> ControlData(HWND hwnd) {
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  return w ? w->control : nullptr;
}

void SetControlData(HWND hwnd, std::shared_ptr<void> data) {
  std::lock_guard lock(TreeLock());
  if (WindowPtr w = Lookup(hwnd)) w->control = std::move(data);
}

// Once set, the provider's answer replaces the record's text in WinQueryWindowText and
// WinQueryWindowTextLength. QueryWindowInfo still reports the record's own text.
void SetTextProvider(HWND hwnd, std::function<std::string()> provider) {
  std::lock_guard lock(TreeLock());
  if (WindowPtr w = Lookup(hwnd)) w->textProvider = std::move(provider);
}

}  // namespace os2p::win

using namespace os2p::win;

BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData) {
  if (!pszClassName || !*pszClassName || !pfnWndProc) {
    SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  // A new object instead of a change to the old one: existing windows share ownership of the class
  // they were made with and keep its name, style and procedure.
  auto cls = std::make_shared<WindowClass>();
  cls->name = ClassNameFromParam(pszClassName);
  cls->proc = pfnWndProc;
  cls->style = flStyle;
  cls->cbWindowData = cbWindowData;
  std::lock_guard lock(TreeLock());
  // Registering a name again replaces the class for windows made from now on.
  TheTree().classes[cls->name] = cls;
  return TRUE;
}

// The record goes into the tree first, because CreateNative and WM_CREATE get the handle and have
// to be able to look it up. After WM_CREATE has agreed, the back end is brought up to date and
// WM_SIZE follows. A return of 0 leaves no window behind.
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle,
                              LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner,
                              HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams) {
  // The window belongs to the calling thread and its queue, so a thread without one cannot create
  // windows.
  std::shared_ptr<Queue> queue = CurrentQueue();
  if (!queue) {
    SetError(PMERR_NO_MSG_QUEUE);
    return 0;
  }
  std::shared_ptr<WindowClass> cls = FindClass(ClassNameFromParam(pszClass));
  if (!cls) {
    SetError(PMERR_INVALID_CLASS);
    return 0;
  }
  if (hwndParent == 0) hwndParent = HWND_DESKTOP;
  WindowPtr parent = Lookup(hwndParent);
  if (!parent) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  // An owner that does not exist is dropped without an error, whereas an unknown parent fails the
  // call.
  if (hwndOwner && !Lookup(hwndOwner)) hwndOwner = 0;

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  w->style = flStyle;
  w->id = USHORT(id);
  w->x = x;
  w->y = y;
  w->cx = std::max<LONG>(cx, 0);
  w->cy = std::max<LONG>(cy, 0);
  w->text = pszName ? pszName : "";
  w->owner = hwndOwner;
  w->parent = hwndParent;
  w->queue = queue;
  w->thread = std::this_thread::get_id();
  w->isFrame = cls->name == "#1";
  // One slot for each 4 bytes, rounded up: 5 bytes give (5 + 3) / 4 = 2 slots. A slot is as wide
  // as a pointer, so a pointer stored at a 4-byte index fits on 64-bit systems too. Frames get one
  // slot more.
  w->words.assign((cls->cbWindowData + 3) / 4 + (w->isFrame ? 1 : 0), 0);
  if (pPresParams) {
    auto* pp = static_cast<PPRESPARAMS>(pPresParams);
    const BYTE* p = reinterpret_cast<const BYTE*>(pp->aparam);
    const BYTE* end = p + pp->cb;
    // Each entry is a 4-byte id, a 4-byte size and the data, padded to a multiple of 4: with 5
    // bytes of data the next entry starts 8 + 8 = 16 bytes on. memcpy avoids any demand on
    // alignment.
    while (p + 8 <= end) {
      ULONG pid, cb;
      std::memcpy(&pid, p, 4);
      std::memcpy(&cb, p + 4, 4);
      // An entry that claims more data than is left ends the reading; those before it are kept.
      if (p + 8 + cb > end) break;
      w->presParams[pid].assign(p + 8, p + 8 + cb);
      p += 8 + ((cb + 3) & ~3u);
    }
  }
  {
    std::lock_guard lock(TreeLock());
    // Handle, map entry and place among the siblings are set under one lock, so other threads see
    // the window either complete in the tree or not at all.
    w->hwnd = TheTree().nextHandle++;
    TheTree().windows[w->hwnd] = w;
    InsertChild(*parent, w->hwnd, hwndInsertBehind);
  }
  HWND hwnd = w->hwnd;
  // Windows under HWND_OBJECT skip this and keep a null native pointer.
  if (UnderDesktop(hwnd)) {
    void* native = nullptr;
    OnGui([&] { native = TheBackend().CreateNative(hwnd); });
    std::lock_guard lock(TreeLock());
    w->native = native;
  }

  CREATESTRUCT cs{};
  cs.pPresParams = pPresParams;
  cs.pCtlData = pCtlData;
  cs.id = id;
  cs.hwndInsertBehind = hwndInsertBehind;
  cs.hwndOwner = hwndOwner;
  cs.cx = cx;
  cs.cy = cy;
  cs.x = x;
  cs.y = y;
  cs.flStyle = flStyle;
  cs.pszText = pszName;
  cs.pszClass = pszClass;
  cs.hwndParent = hwndParent;
  // A nonzero answer to WM_CREATE refuses the window. It is then taken down the normal way, so its
  // procedure still gets WM_DESTROY.
  if (CallWindowProc(hwnd, WM_CREATE, pCtlData, &cs)) {
    WinDestroyWindow(hwnd);
    return 0;
  }
  // The handler may have destroyed the window itself and still answered 0. w keeps the record
  // alive, so only the lookup tells.
  if (!Lookup(hwnd)) return 0;
  // Told only now, with just the handle, so that changes made during WM_CREATE are in the record
  // by the time the back end is called.
  if (w->native) {
    OnGui([&] { TheBackend().GeometryChanged(hwnd); });
    OnGui([&] { TheBackend().ZOrderChanged(hwnd); });
    OnGui([&] { TheBackend().VisibilityChanged(hwnd); });
  }
  // Reports growth from 0,0 to the record's present size; a window that is still empty gets no
  // WM_SIZE.
  if (w->cx || w->cy) CallWindowProc(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(w->cx, w->cy));
  return hwnd;
}

// Order matters: mark the subtree, send WM_DESTROY, drop the native side, release focus and
// capture, and erase the records last. Until that last step handlers can still look up their
// windows and read text and words.
BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  WindowPtr w = Lookup(hwnd);
  if (!w || IsDesktopOrObject(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (w->thread != std::this_thread::get_id()) {
    BOOL ok = FALSE;
    CallOnWindowThread(hwnd, [&] { ok = WinDestroyWindow(hwnd); });
    return ok;
  }
  {
    std::lock_guard lock(TreeLock());
    // A WM_DESTROY handler that destroys its own window, or one of its children, ends here, so no
    // window is torn down twice.
    if (w->destroying) return TRUE;
  }
  std::vector<HWND> subtree;
  CollectSubtree(hwnd, &subtree);
  // The whole subtree is marked before the first message, so during WM_DESTROY WinIsWindow already
  // denies these windows and WinWindowFromID passes over them.
  for (HWND h : subtree) {
    if (WindowPtr d = Lookup(h)) {
      std::lock_guard lock(TreeLock());
      d->destroying = true;
    }
  }
  // Parents hear of their end before their children do.
  for (HWND h : subtree) CallWindowProc(h, WM_DESTROY, 0, 0);
  // One call for the top of the subtree is enough, as the host's child widgets go with it. The
  // pointers of all descendants are then cleared, since they would point at widgets that are gone.
  if (w->native) {
    OnGui([&] { TheBackend().DestroyNative(hwnd); });
    std::lock_guard lock(TreeLock());
    for (HWND h : subtree)
      if (WindowPtr d = Lookup(h)) d->native = nullptr;
  }
  // Focus must not stay on a handle about to vanish. NoteFocus checks WinIsWindow, which is
  // already FALSE here, so the dying window gets no WM_SETFOCUS.
  if (WinQueryFocus(HWND_DESKTOP) == hwnd ||
      std::find(subtree.begin(), subtree.end(), WinQueryFocus(HWND_DESKTOP)) != subtree.end()) {
    WinSetFocus(HWND_DESKTOP, 0);
  }
  if (std::find(subtree.begin(), subtree.end(), WinQueryCapture(HWND_DESKTOP)) != subtree.end())
    WinSetCapture(HWND_DESKTOP, 0);
  std::lock_guard lock(TreeLock());
  // Only the subtree's top has a parent that survives; the lists further down go with their
  // records.
  if (WindowPtr parent = Lookup(w->parent)) {
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
  }
  for (HWND h : subtree) TheTree().windows.erase(h);
  return TRUE;
}

// Stricter than Lookup: the two roots and windows being destroyed have records but do not count as
// windows here.
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd) {
  WindowPtr w = Lookup(hwnd);
  return w && !IsDesktopOrObject(hwnd) && !w->destroying;
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  WindowPtr w = Lookup(hwnd);
  if (!w || !pch || cchMax <= 0) return 0;
  std::string name;
  {
    std::lock_guard lock(TreeLock());
    name = w->cls ? w->cls->name : "";
  }
  // cchMax includes the closing NUL: "TreeWindow" with cchMax 5 gives "Tree" and returns 4.
  size_t n = std::min<size_t>(name.size(), size_t(cchMax - 1));
  std::memcpy(pch, name.data(), n);
  pch[n] = 0;
  return LONG(n);
}

// Affects this window only; the class keeps its procedure. CallWindowProc reads the pointer for
// each message, so the next one goes to the new procedure, which needs the returned old one to
// pass messages on.
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  WindowPtr w = Lookup(hwnd);
  if (!w || !pfnwp) {
    SetError(PMERR_INVALID_HWND);
    return nullptr;
  }
  std::lock_guard lock(TreeLock());
  PFNWP old = w->proc;
  w->proc = pfnwp;
  return old;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  WindowPtr parent = Lookup(w->parent);
  // Steps through the parent's list, which runs from top to bottom: for B in {A, B, C}, +1 gives C
  // below it and -1 gives A above it. Stepping past either end gives 0.
  auto sibling = [&](int delta) -> HWND {
    if (!parent) return 0;
    auto& c = parent->children;
    auto it = std::find(c.begin(), c.end(), hwnd);
    if (it == c.end()) return 0;
    long i = long(it - c.begin()) + delta;
    return i >= 0 && i < long(c.size()) ? c[size_t(i)] : 0;
  };
  switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    case QW_NEXT: return sibling(1);
    case QW_PREV: return sibling(-1);
    case QW_TOP: return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back();
    // Starts from the owner, not the parent, and gives the owner itself if that is a frame.
    case QW_FRAMEOWNER: {
      WindowPtr owner = Lookup(w->owner);
      return owner ? FrameOf(owner->hwnd) : 0;
    }
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0;
  }
}

// Looks at direct children only, topmost first, so with duplicate ids the upper one wins. Ids are
// kept in 16 bits and compared that way: 0x10005 finds a child with id 5.
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  std::lock_guard lock(TreeLock());
  WindowPtr parent = Lookup(hwndParent);
  if (!parent) return 0;
  for (HWND child : parent->children) {
    WindowPtr c = Lookup(child);
    if (c && c->id == USHORT(id) && !c->destroying) return child;
  }
  return 0;
}

BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
  WindowPtr w = Lookup(hwnd);
  WindowPtr np = Lookup(hwndNewParent ? hwndNewParent : HWND_DESKTOP);
  if (!w || !np || IsDesktopOrObject(hwnd)) return FALSE;
  std::lock_guard lock(TreeLock());
  // The window has to leave the old list before it enters the new one, or two parents would claim
  // it. It arrives on top of its new siblings.
  if (WindowPtr old = Lookup(w->parent)) {
    auto& c = old->children;
    c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
  }
  w->parent = np->hwnd;
  InsertChild(*np, hwnd, HWND_TOP);
  return TRUE;
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  WindowPtr w = Lookup(hwnd);
  if (!w) return FALSE;
  std::lock_guard lock(TreeLock());
  w->owner = hwndNewOwner;
  return TRUE;
}

// A window counts as its own child, which the focus and capture code depends on. The root is
// compared before the loop stops, so asking about HWND_DESKTOP works too.
BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent) {
  std::lock_guard lock(TreeLock());
  for (WindowPtr w = Lookup(hwnd); w; w = Lookup(w->parent)) {
    if (w->hwnd == hwndParent) return TRUE;
    if (IsDesktopOrObject(w->hwnd)) break;
  }
  return FALSE;
}

// --- window words ----------------------------------------------------------
static bool SystemWord(Window& w, LONG index, ULONG* value, const ULONG* set) {
  // With set given the field is written first, and value then reports what was stored: an id is
  // cut to 16 bits.
  switch (index) {
    case QWS_ID:
      if (set) w.id = USHORT(*set);
      *value = w.id;
      return true;
    case QWL_STYLE:
      // Writes the bits and nothing else: changing WS_VISIBLE or WS_DISABLED this way sends no
      // WM_SHOW or WM_ENABLE and does not tell the back end.
      if (set) w.style = *set;
      *value = w.style;
      return true;
    case QWL_HMQ:
      *value = w.queue ? w.queue->hmq : 0;
      return true;
    default: return false;
  }
}

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  ULONG value = 0;
  // Negative indexes name system fields; from 0 upwards they are byte offsets into the window's
  // own words.
  if (index < 0) {
    if (!SystemWord(*w, index, &value, nullptr)) SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return value;
  }
  // Offsets go in steps of 4: 4 is the second slot, 6 is refused, and so is anything past the
  // slots made at creation.
  if (index % 4 || size_t(index / 4) >= w->words.size()) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  // Cut to a ULONG, so a pointer stored in the slot has to be read with WinQueryWindowPtr.
  return ULONG(w->words[size_t(index / 4)]);
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  ULONG dummy;
  if (index < 0) return SystemWord(*w, index, &dummy, &ul) ? TRUE : FALSE;
  if (index % 4 || size_t(index / 4) >= w->words.size()) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  w->words[size_t(index / 4)] = ul;
  return TRUE;
}

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
  if (index == QWS_ID) return USHORT(WinQueryWindowULong(hwnd, QWS_ID));
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w || index < 0 || index % 2 || size_t(index / 4) >= w->words.size()) {
    SetError(w ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_INVALID_HWND);
    return 0;
  }
  // Picks one half of a 4-byte word: index 6 is slot 1 shifted by 16, its upper half.
  return USHORT(w->words[size_t(index / 4)] >> ((index % 4) * 8));
}

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  if (index == QWS_ID) return WinSetWindowULong(hwnd, QWS_ID, us);
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w || index < 0 || index % 2 || size_t(index / 4) >= w->words.size()) {
    SetError(w ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_INVALID_HWND);
    return FALSE;
  }
  uintptr_t& slot = w->words[size_t(index / 4)];
  int shift = (index % 4) * 8;
  // Only the addressed 16 bits change: 0x11112222 with us 0xabcd at index 2 becomes 0xabcd2222.
  slot = (slot & ~(uintptr_t(0xffff) << shift)) | (uintptr_t(us) << shift);
  return TRUE;
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
  if (index == QWP_PFNWP) {
    WindowPtr w = Lookup(hwnd);
    std::lock_guard lock(TreeLock());
    return w ? reinterpret_cast<PVOID>(w->proc) : nullptr;
  }
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w || index < 0 || index % 4 || size_t(index / 4) >= w->words.size()) {
    SetError(w ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_INVALID_HWND);
    return nullptr;
  }
  return reinterpret_cast<PVOID>(w->words[size_t(index / 4)]);
}

BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  // Goes through WinSubclassWindow, so a null procedure is refused and the result is FALSE.
  if (index == QWP_PFNWP) return WinSubclassWindow(hwnd, reinterpret_cast<PFNWP>(p)) != nullptr;
  std::lock_guard lock(TreeLock());
  WindowPtr w = Lookup(hwnd);
  if (!w || index < 0 || index % 4 || size_t(index / 4) >= w->words.size()) {
    SetError(w ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_INVALID_HWND);
    return FALSE;
  }
  w->words[size_t(index / 4)] = reinterpret_cast<uintptr_t>(p);
  return TRUE;
}

// --- text --------------------------------------------------------------------
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  WindowPtr w = Lookup(hwnd);
  if (!w || IsDesktopOrObject(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // The message carries a pointer into this local string, so it has to be sent and finished before
  // the function returns; it could not be posted. A null pszText sets empty text.
  std::string text = pszText ? pszText : "";
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT | WPM_CCHTEXT;
  wp.cchText = ULONG(text.size());
  wp.pszText = text.data();
  return SendToWindow(hwnd, WM_SETWINDOWPARAMS, &wp, 0) ? TRUE : FALSE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  WindowPtr w = Lookup(hwnd);
  if (!w || !pchBuffer || cchBufferMax <= 0) {
    if (!w) SetError(PMERR_INVALID_HWND);
    return 0;
  }
  std::string text;
  std::function<std::string()> provider;
  {
    std::lock_guard lock(TreeLock());
    provider = w->textProvider;
    text = w->text;
  }
  // The provider was copied under the lock and runs without it, on the window's own thread. If
  // that thread cannot be reached, text keeps the record's value.
  if (provider) CallOnWindowThread(hwnd, [&] { text = provider(); });
  size_t n = std::min<size_t>(text.size(), size_t(cchBufferMax - 1));
  std::memcpy(pchBuffer, text.data(), n);
  pchBuffer[n] = 0;
  return LONG(n);
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  WindowPtr w = Lookup(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  std::string text;
  std::function<std::string()> provider;
  {
    std::lock_guard lock(TreeLock());
    provider = w->textProvider;
    text = w->text;
  }
  if (provider) CallOnWindowThread(hwnd, [&] { text = provider(); });
  // The full length without the NUL, so a buffer for WinQueryWindowText needs one more.
  return LONG(text.size());
}

// --- presentation parameters ---------------------------------------------------
BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  WindowPtr w = Lookup(hwnd);
  // Null data is accepted with size 0, which stores an empty value.
  if (!w || (!pbParam && cbParam)) return FALSE;
  {
    std::lock_guard lock(TreeLock());
    auto* p = static_cast<const BYTE*>(pbParam);
    w->presParams[id].assign(p, p + cbParam);
  }
  // The value is already stored, so the back end and the WM_PRESPARAMCHANGED handler read the new
  // one.
  CallOnWindowThread(hwnd, [&] {
    if (w->native) OnGui([&] { TheBackend().PresParamChanged(hwnd, id); });
    CallWindowProc(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), 0);
  });
  return TRUE;
}

BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id) {
  WindowPtr w = Lookup(hwnd);
  if (!w) return FALSE;
  {
    std::lock_guard lock(TreeLock());
    // Only the window's own parameter can be removed; an inherited one does not count and gives
    // FALSE.
    if (!w->presParams.erase(id)) return FALSE;
  }
  CallOnWindowThread(hwnd, [&] {
    if (w->native) OnGui([&] { TheBackend().PresParamChanged(hwnd, id); });
  });
  return TRUE;
}

// Tries id1 and then id2 on each window before moving to its parent, so id2 on the window itself
// wins over id1 on an ancestor. QPF_NOINHERIT stops after the first window.
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf,
                                 PVOID pbBuf, ULONG fs) {
  std::lock_guard lock(TreeLock());
  for (WindowPtr w = Lookup(hwnd); w && !IsDesktopOrObject(w->hwnd);
       w = (fs & QPF_NOINHERIT) ? nullptr : Lookup(w->parent)) {
    for (ULONG id : {id1, id2}) {
      if (!id) continue;
      auto it = w->presParams.find(id);
      if (it == w->presParams.end()) continue;
      // Copies what fits and returns that count: a 4-byte value with cbBuf 2 returns 2. A return
      // of 0 can also mean an empty value; the id stored through pulId is 0 only when nothing was
      // found.
      ULONG n = std::min<ULONG>(cbBuf, ULONG(it->second.size()));
      if (pbBuf && n) std::memcpy(pbBuf, it->second.data(), n);
      if (pulId) *pulId = id;
      return n;
    }
  }
  if (pulId) *pulId = 0;
  return 0;
}
