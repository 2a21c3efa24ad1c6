// The standard controls on Qt widgets: buttons, static controls, entry
// fields, menus and the title bar. List boxes and multi-line entry fields
// have files of their own. A control's procedure is its class procedure:
// input reaches the widget only when the message arrives there.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QEvent>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

#include "qtcontrols.h"
#include "qtinternal.h"
#include "resources.h"
#include "wininternal.h"

namespace os2p::qt {
using namespace os2p::win;

namespace {

// Connects Qt widgets to window messages for buttons, static controls, entry fields and menus. An
// event filter hands mouse and key events to DeliverInput; the control's procedure then forwards
// the resulting message to the owner, drops it, or calls PassToNative so that the widget handles
// the event. In the other direction, Qt signals become WM_CONTROL, WM_COMMAND or menu messages to
// the owner. The widget has to exist before WM_CREATE arrives, because the procedures look it up
// there to connect its signals. Button and entry field state is kept with the window handle, and
// text is mirrored in the window's record.
class InputFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // The result goes straight back to Qt: true keeps the event from the widget, false lets
        // the widget process it. A procedure asks for the second by calling PassToNative.
        return DeliverInput(WindowOfWidget(w), w, e);
      case QEvent::FocusIn:
        // Focus is only noted here, and the event goes on to the widget, which still needs it to
        // show its cursor or focus frame.
        if (HWND h = WindowOfWidget(w)) {
          HandlerScope scope;
          NoteFocus(h);
        }
        return false;
      case QEvent::DragEnter:
        // Qt's enter and move events derive from QDropEvent, so the cast holds for them as it does
        // for the drop. The leave event does not, which is why that case passes a null pointer.
        // All four return true, so the widget's own drag handling stays out.
        DispatchDrag(DragKind::Enter, w, static_cast<QDropEvent*>(e));
        return true;
      case QEvent::DragMove:
        DispatchDrag(DragKind::Move, w, static_cast<QDropEvent*>(e));
        return true;
      case QEvent::DragLeave:
        DispatchDrag(DragKind::Leave, w, nullptr);
        return true;
      case QEvent::Drop:
        DispatchDrag(DragKind::Drop, w, static_cast<QDropEvent*>(e));
        return true;
      default:
        return false;
    }
  }
};

// One stateless filter serves all control widgets. It is made on first use and is never deleted,
// so it outlives any widget it is installed on.
InputFilter* Filter() {
  static InputFilter* f = new InputFilter;
  return f;
}

// The key code in the high half of mp2 counts only when KC_VIRTUALKEY is set in the low half of
// mp1. Without that test a plain character message could be taken for Tab or Enter.
bool IsNavigationKey(MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (!(fs & KC_VIRTUALKEY)) return false;
  switch (SHORT2FROMMP(mp2)) {
    case VK_NEWLINE:
    case VK_ENTER:
    case VK_ESC:
    case VK_TAB:
    case VK_BACKTAB:
      return true;
    default:
      return false;
  }
}

bool IsArrow(MPARAM mp1, MPARAM mp2) {
  USHORT vk = SHORT2FROMMP(mp2);
  return (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) &&
         (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT);
}

// Covers the messages a procedure may pass to its widget. Procedures with their own WM_CHAR case
// handle keys before they get to this test, so there it picks out the mouse range.
bool IsInput(ULONG msg) { return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_CHAR; }

// --- buttons -----------------------------------------------------------------
struct ButtonState {
  // A copy of the window's style word, taken at WM_CREATE. BM_SETDEFAULT writes both, and other
  // code that changes button style bits has to do the same, since Click and WM_QUERYDLGCODE read
  // this copy.
  ULONG style = 0;
  // The check state that messages answer from. The widget is made to follow it, because Qt flips a
  // checkable button by itself before it emits clicked.
  bool checked = false;
};

ULONG Primary(ULONG style) { return style & BS_PRIMARYSTYLES; }
bool IsRadio(ULONG style) { return Primary(style) == BS_RADIOBUTTON || Primary(style) == BS_AUTORADIOBUTTON; }
bool IsCheck(ULONG style) {
  ULONG p = Primary(style);
  return p == BS_CHECKBOX || p == BS_AUTOCHECKBOX || p == BS_3STATE || p == BS_AUTO3STATE;
}

// Sets the recorded state and the widget together, so the two cannot drift apart. Signals are
// blocked meanwhile, so a change made by the program does not come back as a Qt notification.
// Either half may be absent and is then skipped.
void SetChecked(HWND hwnd, bool on) {
  auto* b = qobject_cast<QAbstractButton*>(WidgetOf(hwnd));
  auto st = ControlState<ButtonState>(hwnd);
  if (st) st->checked = on;
  if (b) {
    QSignalBlocker block(b);
    b->setChecked(on);
  }
}

// The other automatic radio buttons of hwnd's group lose their check.
void UncheckGroup(HWND hwnd) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  std::vector<HWND> items = ChildWindows(parent);
  // A handle that is not among its parent's children has no group, and nothing is changed.
  auto it = std::find(items.begin(), items.end(), hwnd);
  if (it == items.end()) return;
  // The group runs from the nearest WS_GROUP window at or before hwnd up to, but not including,
  // the next one after it. With children A (WS_GROUP), B, C, D (WS_GROUP) and hwnd B, start backs
  // up to A and end stops at D, so A and C are candidates. With no WS_GROUP at all, the range is
  // the whole child list.
  auto start = it;
  while (start != items.begin() && !(WinQueryWindowULong(*start, QWL_STYLE) & WS_GROUP)) --start;
  auto end = it + 1;
  while (end != items.end() && !(WinQueryWindowULong(*end, QWL_STYLE) & WS_GROUP)) ++end;
  for (auto i = start; i != end; ++i) {
    if (*i == hwnd) continue;
    WindowInfo info;
    // A group may hold other controls too; only automatic radio buttons lose their check.
    if (QueryWindowInfo(*i, &info) && info.className == "#3" &&
        Primary(info.style) == BS_AUTORADIOBUTTON)
      SetChecked(*i, false);
  }
}

// Notifications go to the owner, and to the parent when the window has no owner.
HWND NotifyTarget(HWND hwnd) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  return owner ? owner : WinQueryWindow(hwnd, QW_PARENT);
}

// Shared by the widget's clicked signal and BM_CLICK, so a click by the program has the same
// effect as one by the user. Push buttons post a command, which the owner handles later from its
// queue. The other kinds settle their check first and then send WM_CONTROL, so an owner that asks
// BM_QUERYCHECK while handling it gets the new state.
void Click(HWND hwnd) {
  auto st = ControlState<ButtonState>(hwnd);
  if (!st) return;
  USHORT id = USHORT(WinQueryWindowUShort(hwnd, QWS_ID));
  HWND target = NotifyTarget(hwnd);
  ULONG p = Primary(st->style);
  if (p == BS_PUSHBUTTON || p == BS_USERBUTTON) {
    if (st->style & BS_HELP) {
      WinPostMsg(target, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    } else {
      WinPostMsg(target, (st->style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND, MPFROMSHORT(id),
                 MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    }
    return;
  }
  if (p == BS_AUTORADIOBUTTON) {
    SetChecked(hwnd, true);
    UncheckGroup(hwnd);
  } else if (p == BS_AUTOCHECKBOX || p == BS_AUTO3STATE) {
    // The new value comes from the recorded state, not from the widget: after a user's click Qt
    // has already flipped the widget, after BM_CLICK it has not. Both end up the same.
    SetChecked(hwnd, !st->checked);
  } else {
    // Writing the old state back undoes the flip Qt made on the click, so the mark changes only
    // when the owner sends BM_SETCHECK.
    SetChecked(hwnd, st->checked);  // the owner decides
  }
  WinSendMsg(target, WM_CONTROL, MPFROM2SHORT(id, BN_CLICKED), MPFROMHWND(hwnd));
}

MRESULT EXPENTRY ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto st = ControlState<ButtonState>(hwnd);
  auto* b = qobject_cast<QAbstractButton*>(WidgetOf(hwnd));
  switch (msg) {
    case WM_CREATE: {
      auto s = std::make_shared<ButtonState>();
      s->style = WinQueryWindowULong(hwnd, QWL_STYLE);
      SetControlState(hwnd, s);
      // Only the handle is captured, and Click looks the state up again and returns if there is
      // none. The scope is needed because the owner may destroy this very button while handling
      // the click, and the widget must live until the signal has returned.
      if (b) QObject::connect(b, &QAbstractButton::clicked, [hwnd] {
          HandlerScope scope;
          Click(hwnd);
        });
      return 0;
    }
    case BM_CLICK:
      Click(hwnd);
      return 0;
    case BM_QUERYCHECK:
      return MRFROMSHORT(st && st->checked ? 1 : 0);
    case BM_SETCHECK: {
      // The old state is read before SetChecked overwrites it, as it is the answer to the message.
      bool was = st && st->checked;
      SetChecked(hwnd, SHORT1FROMMP(mp1) != 0);
      return MRFROMSHORT(was ? 1 : 0);
    }
    case BM_QUERYCHECKINDEX: {
      HWND parent = WinQueryWindow(hwnd, QW_PARENT);
      // The index counts radio buttons only, in child order across the whole parent. With a push
      // button, radio R0 and a checked radio R1 the answer is 1; with none checked it is -1.
      LONG index = 0;
      for (HWND h : ChildWindows(parent)) {
        WindowInfo info;
        if (!QueryWindowInfo(h, &info) || info.className != "#3") continue;
        auto other = ControlState<ButtonState>(h);
        if (!other || !IsRadio(other->style)) continue;
        if (other->checked) return MRFROMSHORT(index);
        ++index;
      }
      return MRFROMSHORT(-1);
    }
    case BM_SETDEFAULT: {
      ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
      // The default bit lives in three places: the window's style word, the copy in ButtonState
      // and the QPushButton. All three are updated here; the cast yields null for check boxes and
      // radio buttons, which have no default look.
      style = SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~BS_DEFAULT);
      WinSetWindowULong(hwnd, QWL_STYLE, style);
      if (st) st->style = style;
      if (auto* pb = qobject_cast<QPushButton*>(b)) pb->setDefault(style & BS_DEFAULT);
      return MRFROMLONG(TRUE);
    }
    case BM_QUERYHILITE:
      return MRFROMSHORT(b && b->isDown());
    case BM_SETHILITE:
      if (b) b->setDown(SHORT1FROMMP(mp1));
      return 0;
    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (wp && (wp->fsStatus & WPM_TEXT)) {
        // A null text pointer with WPM_TEXT set means empty text. The record keeps the program's
        // "~" form, and only the widget gets the converted one.
        std::string text = wp->pszText ? wp->pszText : "";
        SetRecordText(hwnd, text);
        if (b) b->setText(MnemonicToQt(text));
      }
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYDLGCODE:
      if (!st) return 0;
      if (IsRadio(st->style)) return MRFROMLONG(DLGC_BUTTON | DLGC_RADIOBUTTON);
      if (IsCheck(st->style)) return MRFROMLONG(DLGC_BUTTON | DLGC_CHECKBOX);
      return MRFROMLONG(DLGC_BUTTON | DLGC_PUSHBUTTON | ((st->style & BS_DEFAULT) ? DLGC_DEFAULT : 0));
    case WM_CHAR:
      // These keys go to the owner and never reach the widget, so Qt does not move the focus on
      // its own. The owner's result is returned as the answer.
      if (IsNavigationKey(mp1, mp2) || IsArrow(mp1, mp2))
        return WinSendMsg(NotifyTarget(hwnd), WM_CHAR, mp1, mp2);
      PassToNative(hwnd);
      return MRFROMLONG(TRUE);
    default:
      if (IsInput(msg)) {
        PassToNative(hwnd);
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// --- static controls -----------------------------------------------------------
void ShowStaticImage(HWND hwnd, QLabel* label, ULONG type, const std::string& text) {
  // The resource number is written as text, with or without a leading "#": both "#12" and "12"
  // load resource 12. Text that does not start with a number reads as 0. If no image is found, the
  // label keeps what it showed.
  std::string digits = text;
  if (!digits.empty() && digits[0] == '#') digits.erase(0, 1);
  ULONG id = ULONG(std::strtoul(digits.c_str(), nullptr, 10));
  QImage img = LoadResourceImage(0, type, id);
  if (!img.isNull()) label->setPixmap(QPixmap::fromImage(img));
}

MRESULT EXPENTRY StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QWidget* w = WidgetOf(hwnd);
  switch (msg) {
    case WM_CREATE:
    case WM_SETWINDOWPARAMS: {
      // Creation and a later text change share the same path. WM_CREATE takes the text already on
      // record; WM_SETWINDOWPARAMS stores the new one first, and leaves early when the message
      // carries no text.
      std::string text = RecordText(hwnd);
      if (msg == WM_SETWINDOWPARAMS) {
        auto* wp = static_cast<PWNDPARAMS>(mp1);
        if (!wp || !(wp->fsStatus & WPM_TEXT)) return MRFROMLONG(TRUE);
        text = wp->pszText ? wp->pszText : "";
        SetRecordText(hwnd, text);
      }
      ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
      // The low seven bits hold the kind of static control, but SS_AUTOSIZE lies among them and
      // has to be masked out, or the comparisons below would fail for a control that has it set.
      ULONG kind = style & 0x7f & ~SS_AUTOSIZE;
      std::string shown;
      // With DT_MNEMONIC the "~" marks are dropped and no key is underlined: "~Name" shows as
      // "Name". Without that style a "~" is ordinary text and stays. Image kinds use the raw text,
      // which names the resource.
      for (char c : text)
        if (c != '~' || !(style & DT_MNEMONIC)) shown += c;
      if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(FromPm(shown));
      } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (kind == SS_ICON || kind == SS_SYSICON) ShowStaticImage(hwnd, l, RT_POINTER, text);
        else if (kind == SS_BITMAP) ShowStaticImage(hwnd, l, RT_BITMAP, text);
        else l->setText(FromPm(shown));
      }
      return msg == WM_CREATE ? 0 : MRFROMLONG(TRUE);
    }
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_STATIC);
    case WM_CHAR:
      return WinSendMsg(NotifyTarget(hwnd), WM_CHAR, mp1, mp2);
    default:
      // Mouse messages end here without PassToNative, so the widget does not act on them.
      if (IsInput(msg)) return 0;
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// --- entry fields --------------------------------------------------------------
MRESULT EXPENTRY EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* e = qobject_cast<QLineEdit*>(WidgetOf(hwnd));
  switch (msg) {
    case WM_CREATE: {
      if (!e) return 0;
      ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
      auto* data = static_cast<const ENTRYFDATA*>(mp1);
      // The caller's structure may be shorter than the full one. Its size must reach up to
      // ichMinSel, the member that bounds cchEditLimit here, before the limit is read; a limit of
      // 0 means the default.
      bool limited = data && data->cb >= offsetof(ENTRYFDATA, ichMinSel) && data->cchEditLimit;
      e->setMaxLength(limited ? data->cchEditLimit : EF_DEFAULT_TEXTLIMIT);
      e->setFrame(style & ES_MARGIN);
      e->setReadOnly(style & ES_READONLY);
      if (style & ES_UNREADABLE) e->setEchoMode(QLineEdit::Password);
      e->setAlignment((style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
      QString text = FromPm(RecordText(hwnd));
      // The limit is raised before the text is set, since QLineEdit cuts text that exceeds it. A
      // 40-character initial text with a limit of 32 raises the limit to 40.
      if (text.size() > e->maxLength()) e->setMaxLength(int(text.size()));
      e->setText(text);
      // Connected after the initial setText, so that creation neither counts as a change nor sends
      // EN_CHANGE. On each later change the record is updated before the owner is told, so an
      // owner that reads the text while handling EN_CHANGE finds the new one.
      QObject::connect(e, &QLineEdit::textChanged, [hwnd](const QString& t) {
        HandlerScope scope;
        SetRecordText(hwnd, ToPm(t));
        if (auto st = ControlState<bool>(hwnd)) *st = true;
        WinSendMsg(NotifyTarget(hwnd), WM_CONTROL,
                   MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), EN_CHANGE), MPFROMHWND(hwnd));
      });
      SetControlState(hwnd, std::make_shared<bool>(false));
      return 0;
    }
    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (e && wp && (wp->fsStatus & WPM_TEXT)) {
        QString text = FromPm(wp->pszText ? wp->pszText : "");
        // Text the program sets is never cut: the limit bounds typing only.
        if (text.size() > e->maxLength()) e->setMaxLength(int(text.size()));
        // When this alters the text, the textChanged handler runs inside the call: the changed
        // flag is set and the owner gets EN_CHANGE before this message returns.
        e->setText(text);
        SetRecordText(hwnd, ToPm(e->text()));
      }
      return MRFROMLONG(TRUE);
    }
    case EM_SETTEXTLIMIT:
      // A limit of 0 would let nothing be typed, so the smallest limit is 1.
      if (e) e->setMaxLength(std::max<int>(1, SHORT1FROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case EM_QUERYCHANGED: {
      auto st = ControlState<bool>(hwnd);
      // Reading the flag also clears it: the answer covers the time since the previous query.
      bool changed = st && *st;
      if (st) *st = false;
      return MRFROMLONG(changed);
    }
    case EM_SETSEL:
      // The message carries start and end, while Qt wants start and length: 2 and 5 become
      // setSelection(2, 3). An end beyond the text, such as 0xffff, selects up to the end of the
      // text.
      if (e) e->setSelection(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) - SHORT1FROMMP(mp1));
      return MRFROMLONG(TRUE);
    case EM_QUERYSEL: {
      if (!e) return 0;
      // Without a selection both ends are the cursor position, so equal values tell the caller
      // that nothing is selected.
      int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
      int end = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
      return MRFROM2SHORT(start, end);
    }
    case EM_SETREADONLY: {
      bool was = e && e->isReadOnly();
      if (e) e->setReadOnly(SHORT1FROMMP(mp1));
      return MRFROMLONG(was);
    }
    case EM_QUERYREADONLY:
      return MRFROMLONG(e && e->isReadOnly());
    case EM_COPY:
      if (e) e->copy();
      return MRFROMLONG(TRUE);
    case EM_CUT:
      if (e) e->cut();
      return MRFROMLONG(TRUE);
    case EM_PASTE:
      if (e) e->paste();
      return MRFROMLONG(TRUE);
    case EM_CLEAR:
      if (e) e->del();
      return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_CHAR:
      // Up and Down mean nothing in a single line and go to the owner with the navigation keys.
      // Left and Right stay with the widget, which moves its cursor with them.
      if (IsNavigationKey(mp1, mp2) ||
          (IsArrow(mp1, mp2) && (SHORT2FROMMP(mp2) == VK_UP || SHORT2FROMMP(mp2) == VK_DOWN)))
        return WinSendMsg(NotifyTarget(hwnd), WM_CHAR, mp1, mp2);
      PassToNative(hwnd);
      return MRFROMLONG(TRUE);
    default:
      if (IsInput(msg)) {
        PassToNative(hwnd);
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// --- menus -----------------------------------------------------------------------
QString MenuText(const std::string& text) {
  std::string t;
  // Qt's menus set the part after a tab apart as the shortcut column, so "~Copy\x08Ctrl+C" becomes
  // "&Copy", a tab and "Ctrl+C".
  for (char c : text) t += (c == '\x08') ? '\t' : c;
  return MnemonicToQt(t);
}

// Searches depth first, testing an item before its submenu, so the first match in that order wins
// when ids repeat. Separators carry no data and are never found. Without deep, only the menu's own
// items are looked at.
QAction* FindAction(QWidget* menu, USHORT id, bool deep) {
  if (!menu) return nullptr;
  for (QAction* a : menu->actions()) {
    if (a->data().isValid() && a->data().toUInt() == id) return a;
    if (deep && a->menu())
      if (QAction* found = FindAction(a->menu(), id, true)) return found;
  }
  return nullptr;
}

void MenuSelect(HWND hwnd, QAction* a) {
  if (!a || !a->data().isValid()) return;
  HandlerScope scope;
  HWND owner = NotifyTarget(hwnd);
  WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(a->data().toUInt(), FALSE), MPFROMHWND(hwnd));
}

// Asks the owner first: WM_MENUSELECT is sent with TRUE, and a zero answer holds back the command.
// WM_MENUEND is sent either way. The command is posted, so the owner handles it after the menu's
// own messages. Items that open a submenu are not choices and are left out.
void MenuChoose(HWND hwnd, QAction* a) {
  if (!a || !a->data().isValid() || a->menu()) return;
  HandlerScope scope;
  HWND owner = NotifyTarget(hwnd);
  USHORT id = USHORT(a->data().toUInt());
  if (WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(id, TRUE), MPFROMHWND(hwnd)))
    WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
  WinSendMsg(owner, WM_MENUEND, MPFROMSHORT(id), MPFROMHWND(hwnd));
}

// Builds a menu level and calls itself for each submenu. All submenus report with the handle of
// the one menu window, as they have no window of their own; the item id tells them apart.
void AddItems(HWND hwnd, QWidget* menu, const std::vector<res::MenuItem>& items) {
  for (const auto& item : items) {
    if (item.style & MIS_SEPARATOR) {
      if (auto* m = qobject_cast<QMenu*>(menu)) m->addSeparator();
      else if (auto* bar = qobject_cast<QMenuBar*>(menu)) bar->addSeparator();
      continue;
    }
    QAction* a = nullptr;
    if (!item.submenu.empty() || (item.style & MIS_SUBMENU)) {
      auto* sub = new QMenu(MenuText(item.text), menu);
      AddItems(hwnd, sub, item.submenu);
      QObject::connect(sub, &QMenu::hovered, [hwnd](QAction* act) { MenuSelect(hwnd, act); });
      QObject::connect(sub, &QMenu::triggered, [hwnd](QAction* act) { MenuChoose(hwnd, act); });
      USHORT subId = item.id;
      // Sent just before the submenu shows, so the owner can still enable, disable or check its
      // items through MM_SETITEMATTR.
      QObject::connect(sub, &QMenu::aboutToShow, [hwnd, subId] {
        HandlerScope scope;
        WinSendMsg(NotifyTarget(hwnd), WM_INITMENU, MPFROMSHORT(subId), MPFROMHWND(hwnd));
      });
      a = sub->menuAction();
      menu->addAction(a);
    } else {
      a = new QAction(MenuText(item.text), menu);
      menu->addAction(a);
    }
    // The id stored here is what FindAction searches for and what selection and command messages
    // carry. An action without it is invisible to them.
    a->setData(uint(item.id));
    a->setEnabled(!(item.attribute & MIA_DISABLED));
    if (item.attribute & MIA_CHECKED) {
      // Qt shows a check mark only on a checkable action, so the item is made checkable first.
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
}

MRESULT EXPENTRY MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QWidget* menu = WidgetOf(hwnd);
  switch (msg) {
    case WM_CREATE: {
      auto* bar = qobject_cast<QMenuBar*>(menu);
      if (!bar) return 0;
      if (auto* items = static_cast<const std::vector<res::MenuItem>*>(mp1)) AddItems(hwnd, bar, *items);
      QObject::connect(bar, &QMenuBar::hovered, [hwnd](QAction* a) { MenuSelect(hwnd, a); });
      QObject::connect(bar, &QMenuBar::triggered, [hwnd](QAction* a) {
        // Items of submenus report through their own menu.
        if (a->parent() == WidgetOf(hwnd)) MenuChoose(hwnd, a);
      });
      return 0;
    }
    case MM_SETITEMATTR: {
      QAction* a = FindAction(menu, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      if (!a) return MRFROMLONG(FALSE);
      // The low half of mp2 names the attributes to change, the high half gives their new values.
      // A mask of MIA_CHECKED with a value of 0 removes the check and leaves the enabled state
      // alone.
      USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
      if (mask & MIA_DISABLED) a->setEnabled(!(value & MIA_DISABLED));
      if (mask & MIA_CHECKED) {
        a->setCheckable(true);
        a->setChecked(value & MIA_CHECKED);
      }
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR: {
      QAction* a = FindAction(menu, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      if (!a) return 0;
      USHORT attr = USHORT((a->isEnabled() ? 0 : MIA_DISABLED) | (a->isChecked() ? MIA_CHECKED : 0));
      return MRFROMSHORT(attr & SHORT1FROMMP(mp2));
    }
    case MM_ISITEMVALID:
      return MRFROMLONG(FindAction(menu, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)) != nullptr);
    case MM_QUERYITEMCOUNT:
      return MRFROMSHORT(menu ? menu->actions().size() : 0);
    case MM_QUERYITEMTEXT:
    case MM_QUERYITEMTEXTLENGTH: {
      QAction* a = FindAction(menu, SHORT1FROMMP(mp1), true);
      if (!a) return 0;
      QString t = a->text();
      // Undoes the mnemonic conversion. A doubled "&" is parked as \x01 first, or it would turn
      // into two "~": "&Save && Exit" becomes "&Save \x01 Exit", then "~Save \x01 Exit", then
      // "~Save & Exit".
      t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
      t.replace('&', '~');
      t.replace('\x01', '&');
      std::string text = ToPm(t);
      if (msg == MM_QUERYITEMTEXTLENGTH) return MRFROMSHORT(text.size());
      auto* buf = static_cast<char*>(mp2);
      size_t max = SHORT2FROMMP(mp1);
      if (!buf || !max) return 0;
      // At most max - 1 bytes are copied, which leaves room for the terminating zero; the returned
      // length does not count it.
      size_t n = std::min(text.size(), max - 1);
      std::memcpy(buf, text.data(), n);
      buf[n] = 0;
      return MRFROMSHORT(n);
    }
    case MM_SETITEMTEXT: {
      QAction* a = FindAction(menu, SHORT1FROMMP(mp1), true);
      if (!a || !mp2) return MRFROMLONG(FALSE);
      a->setText(MenuText(static_cast<const char*>(mp2)));
      return MRFROMLONG(TRUE);
    }
    case MM_DELETEITEM:
    case MM_REMOVEITEM: {
      QAction* a = FindAction(menu, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      if (!a) return 0;
      if (QWidget* owner = qobject_cast<QWidget*>(a->parent())) owner->removeAction(a);
      if (menu) menu->removeAction(a);
      // Deletion waits for the event loop, because the message may come from a handler that this
      // same action triggered.
      if (msg == MM_DELETEITEM) a->deleteLater();
      return MRFROMSHORT(menu ? menu->actions().size() : 0);
    }
    case MM_INSERTITEM: {
      auto* mi = static_cast<PMENUITEM>(mp1);
      if (!mi || !menu) return MRFROMSHORT(MIT_ERROR);
      res::MenuItem item;
      item.text = mp2 ? static_cast<const char*>(mp2) : "";
      item.id = mi->id;
      item.style = mi->afStyle;
      item.attribute = mi->afAttribute;
      AddItems(hwnd, menu, {item});
      return MRFROMSHORT(menu->actions().size() - 1);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

QString FromPm(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::string ToPm(const QString& text) {
  QByteArray b = text.toUtf8();
  return std::string(b.constData(), size_t(b.size()));
}

// A literal "&" is doubled so that Qt does not take it for a mnemonic, and "~" becomes the mark:
// "R&D ~List" turns into "R&&D &List".
QString MnemonicToQt(const std::string& text) {
  QString out;
  QString in = FromPm(text);
  for (QChar c : in) {
    if (c == '&') out += QStringLiteral("&&");
    else if (c == '~') out += '&';
    else out += c;
  }
  return out;
}

void AttachControl(HWND hwnd, QWidget* widget) {
  widget->installEventFilter(Filter());
  // In a scroll area the mouse events go to the viewport, a child widget, while keys and focus go
  // to the area itself. Both need the filter.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->installEventFilter(Filter());
}

// Returns null for a class name it does not know. The menu bar and the plain widget of "#9" return
// early and so go without the input filter; the menu bar reports through its signals instead.
QWidget* CreateControlWidget(HWND hwnd, const std::string& cls, ULONG style, QWidget* parent) {
  QWidget* w = nullptr;
  if (cls == "#3") {
    ULONG p = Primary(style);
    QAbstractButton* b;
    if (IsRadio(style)) {
      auto* r = new QRadioButton(parent);
      // Qt would otherwise let only one radio button per parent stay checked, across WS_GROUP
      // borders and also for buttons whose owner decides. UncheckGroup does this work by group.
      r->setAutoExclusive(false);
      b = r;
    } else if (IsCheck(style)) {
      b = new QCheckBox(parent);
    } else {
      auto* pb = new QPushButton(parent);
      // Keeps Qt from making a focused button the default by itself; only BS_DEFAULT and
      // BM_SETDEFAULT decide.
      pb->setAutoDefault(false);
      pb->setDefault(style & BS_DEFAULT);
      b = pb;
    }
    (void)p;
    b->setText(MnemonicToQt(RecordText(hwnd)));
    b->setFocusPolicy((style & BS_NOPOINTERFOCUS) ? Qt::TabFocus : Qt::StrongFocus);
    w = b;
  } else if (cls == "#5") {
    ULONG kind = style & 0x7f & ~SS_AUTOSIZE;
    if (kind == SS_GROUPBOX) {
      w = new QGroupBox(parent);
    } else if (kind == SS_TEXT || kind == SS_ICON || kind == SS_BITMAP || kind == SS_SYSICON) {
      auto* l = new QLabel(parent);
      Qt::Alignment a = (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
      a |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
      l->setAlignment(a);
      l->setWordWrap(style & DT_WORDBREAK);
      // Without this, QLabel guesses the format, and text that looks like markup would be rendered
      // instead of shown as written.
      l->setTextFormat(Qt::PlainText);
      w = l;
    } else {
      auto* f = new QFrame(parent);
      f->setFrameShape(kind == SS_FGNDFRAME || kind == SS_BKGNDFRAME || kind == SS_HALFTONEFRAME ? QFrame::Box
                                                                                                 : QFrame::NoFrame);
      f->setAutoFillBackground(kind == SS_FGNDRECT || kind == SS_BKGNDRECT || kind == SS_HALFTONERECT);
      w = f;
    }
    // Static controls are transparent to the mouse, as PM's are: a group
    // box laid over its radio buttons must not take their clicks.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  } else if (cls == "#6") {
    w = new QLineEdit(parent);
  } else if (cls == "#7") {
    w = CreateListBoxWidget(hwnd, style, parent);
  } else if (cls == "#10") {
    w = CreateMleWidget(hwnd, style, parent);
  } else if (cls == "#4") {
    auto* bar = new QMenuBar(parent);
    // Keeps the bar inside its parent on platforms where Qt would move it to a system-wide menu
    // bar.
    bar->setNativeMenuBar(false);
    return bar;
  } else if (cls == "#9") {
    return new QWidget(parent);
  }
  if (w) AttachControl(hwnd, w);
  return w;
}

// The numbers match the "#n" names that CreateControlWidget tests, so a class added to one needs
// its counterpart in the other.
void RegisterControlClasses() {
  RegisterPredefinedClass(3, ButtonProc, 0, 0);
  RegisterPredefinedClass(4, MenuProc, 0, 0);
  RegisterPredefinedClass(5, StaticProc, 0, 0);
  RegisterPredefinedClass(6, EntryFieldProc, 0, 0);
  RegisterPredefinedClass(7, ListBoxProc, 0, 0);
  RegisterPredefinedClass(10, MleProc, 0, 0);
}

}  // namespace os2p::qt
