// The Qt back end: one widget per window, geometry from the PM record,
// Qt input turned into PM messages, painting into backing images, and the
// GUI thread's wait inside Qt's event processing.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "beep_hook.h"
#include "pointers.h"
#include "qtinternal.h"
#include "resources.h"
#include "fontwarmup.h"
#include "sessionbus.h"
#include "wininternal.h"

namespace os2p::qt {
using namespace os2p::win;

namespace {

// Dynamic property that ties a widget to its window handle. CreateNative sets it and DestroyNative
// clears it with an invalid QVariant, which removes it. The lookups climb the parent chain to the
// nearest widget that has it, so a widget inside a control resolves to the control's window.
const char* kHwndProperty = "os2hwnd";

// Count of live HandlerScope objects. While it is above zero a Qt event handler may still be
// running on a widget further up the stack, so BuryDead deletes nothing.
int g_handlerDepth = 0;
// Weak pointers, because Qt deletes a child along with its parent: an entry may outlive its widget
// and then reads as null.
std::unordered_map<HWND, QPointer<QWidget>> g_widgets;
// The sessions live on the stack of PmWidget::paintEvent, so an entry is valid just while that
// handler sends its messages.
std::unordered_map<HWND, PaintSession*> g_sessions;
// Destroyed widgets waiting for BuryDead. DestroyNative adds the root of a destroyed subtree and
// leaves its children to Qt's parent ownership; a widget that Qt has deleted in the meantime reads
// as null here, and deleting null does nothing.
std::vector<QPointer<QWidget>> g_graveyard;
DragHandler g_dragHandler;

// One delivery of input in progress. PassToNative sets native while the message is handled, and
// DeliverInput reads it afterwards to decide whether the Qt widget gets the event too.
struct InputFrame {
  HWND hwnd;
  bool native;
};
// A stack, since handling one input message can run a nested event loop that delivers more input
// before the first returns.
std::vector<InputFrame> g_input;

// Receives the event that Wake posts. Qt delivers a posted event on the thread its receiver lives
// in, so a wake asked for on another thread arrives at the thread that ran InitGuiThread.
class WakeTarget : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    HostWakeDelivered();
    return true;
  }
  static constexpr QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 17);
};
WakeTarget* g_wake = nullptr;

// Deletes the widgets DestroyNative put aside, unless a handler is on the stack; then they wait
// for a later call.
void BuryDead() {
  if (g_handlerDepth) return;
  // Deleting a widget can run code that buries another one. Working from a local list keeps the
  // loop's iterators valid, and such late arrivals wait in g_graveyard for the next call.
  auto dead = std::move(g_graveyard);
  g_graveyard.clear();
  for (auto& w : dead) delete w.data();
}

// Null both for a handle without a widget and for one whose widget Qt has already deleted, so
// callers need a single test.
QWidget* Native(HWND hwnd) {
  auto it = g_widgets.find(hwnd);
  return it == g_widgets.end() ? nullptr : it->second.data();
}

LONG ScreenHeight() {
  LONG cx = 0, cy = 0;
  TheBackend().ScreenSize(&cx, &cy);
  return cy;
}

USHORT KeyModifiers(Qt::KeyboardModifiers m) {
  USHORT fs = 0;
  if (m & Qt::ShiftModifier) fs |= KC_SHIFT;
  if (m & Qt::ControlModifier) fs |= KC_CTRL;
  if (m & Qt::AltModifier) fs |= KC_ALT;
  return fs;
}

// Returns 0 for a key without a virtual key, and DeliverInput then leaves KC_VIRTUALKEY out of the
// flags.
USHORT VirtualKey(int key, bool keypad) {
  switch (key) {
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Enter: return keypad ? VK_ENTER : VK_NEWLINE;
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_BACKTAB;
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CTRL;
    case Qt::Key_Alt: return VK_ALT;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPSLOCK;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCRLLOCK;
    case Qt::Key_Print: return VK_PRINTSCRN;
    default:
      // Relies on the function keys being consecutive in both sets: Key_F3 is Key_F1 + 2 and so
      // becomes VK_F1 + 2.
      if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return USHORT(VK_F1 + (key - Qt::Key_F1));
      return 0;
  }
}

// The character of a key press: with Ctrl, Qt gives a control code, but PM
// (and accelerator tables) expect the letter itself.
USHORT KeyChar(const QKeyEvent* k) {
  int key = k->key();
  bool shift = k->modifiers() & Qt::ShiftModifier;
  // Built from the key code, not the text: Ctrl+C gives 'c' and Ctrl+Shift+C gives 'C'. Caps Lock
  // plays no part here.
  if ((k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && key >= Qt::Key_A && key <= Qt::Key_Z)
    return USHORT((shift ? 'A' : 'a') + (key - Qt::Key_A));
  QString t = k->text();
  if (t.isEmpty()) return 0;
  QChar c = t.at(0);
  // Has to come before the filter below, which would drop 0x0d as a control character.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return 0x0d;
  // Of the control characters, Escape, Backspace and Tab are kept; the rest count as no character.
  if (c.unicode() < 0x20 && c.unicode() != 0x1b && c.unicode() != 0x08 && c.unicode() != 0x09) return 0;
  QByteArray l1 = t.left(1).toLatin1();
  return l1.isEmpty() ? 0 : USHORT(static_cast<unsigned char>(l1[0]));
}

// Like WindowOfWidget, but returns the widget itself, which DispatchDrag needs to map a point into
// the window's own coordinates.
QWidget* WindowWidgetOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (p->property(kHwndProperty).isValid()) return p;
  return nullptr;
}

// A frame with a dialog's border: a dialog, or a window shown as one.
bool IsDialogFrame(const WindowInfo& info) {
  return info.isFrame && (info.isDialog || (info.style & FS_DLGBORDER));
}

bool IsOffscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// A disabled window takes no keys: the owner of a window that runs modal
// over it passes on the focus that a click (Qt asks for it on every press
// without a window manager) or the window manager gives it, to the window
// shown above it, so that typing goes on in the dialog.
void PassFocusFromDisabled(QWindow* focused) {
  // Follows the chain of owners upwards: if the window above is disabled too, the search goes on
  // from that one. The limit of eight steps ends the loop even if the transient parents formed a
  // ring.
  for (int depth = 0; focused && depth < 8; ++depth) {
    QWidget* widget = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->windowHandle() == focused) widget = t;
    // An enabled window keeps the focus it was given.
    if (!widget || widget->isEnabled()) return;
    QWidget* above = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && t->windowHandle() && t->windowHandle()->transientParent() == focused)
        above = t;
    if (!above) return;
    if (above->isEnabled()) {
      if (!IsOffscreen()) above->raise();
      above->activateWindow();
      return;
    }
    focused = above->windowHandle();  // itself the owner of a box that runs
  }
}

}  // namespace

// Sets the host window's transient parent, which PassFocusFromDisabled also follows to find the
// dialog over a disabled owner. Nothing happens when the owner is absent, is the desktop, no
// longer exists, is the window itself, or has no top-level widget of its own.
void KeepAboveOwner(QWidget* window, HWND owner) {
  if (!window || !owner || IsDesktopOrObject(owner) || !WinIsWindow(0, owner)) return;
  QWidget* ownerWidget = Native(TopLevelWindowOf(owner));
  if (!ownerWidget || ownerWidget == window || ownerWidget->parentWidget()) return;
  window->winId();  // its host window, which is told its owner before it is shown
  ownerWidget->winId();
  if (window->windowHandle() && ownerWidget->windowHandle())
    window->windowHandle()->setTransientParent(ownerWidget->windowHandle());
}

// Held by code that runs PM handlers from inside a Qt event. Scopes nest, and leaving the last one
// deletes nothing itself: the next BuryDead does that.
HandlerScope::HandlerScope() { ++g_handlerDepth; }
HandlerScope::~HandlerScope() { --g_handlerDepth; }

QWidget* WidgetOf(HWND hwnd) { return Native(hwnd); }

// Returns 0 when neither the widget nor an ancestor stands for a window, as after DestroyNative
// has cleared a top-level widget's property.
HWND WindowOfWidget(const QWidget* widget) {
  for (const QWidget* p = widget; p; p = p->parentWidget()) {
    QVariant v = p->property(kHwndProperty);
    if (v.isValid()) return HWND(v.toUInt());
  }
  return 0;
}

// Non-null while paintEvent is sending the erase and paint messages to this window, and null at
// other times, when there is no painter to share.
PaintSession* CurrentPaintSession(HWND hwnd) {
  auto it = g_sessions.find(hwnd);
  return it == g_sessions.end() ? nullptr : it->second;
}

// The image that PM drawing goes into and paintEvent copies to the screen. It is made or resized
// on demand to the widget's size; null is returned for a window that is not a PmWidget. The
// pointer refers to the widget's own image and must not be kept beyond the widget's life.
QImage* BackingImage(HWND hwnd) {
  auto* w = dynamic_cast<PmWidget*>(Native(hwnd));
  if (!w) return nullptr;
  // A QImage with a zero width or height is null and cannot be painted on, so an empty widget
  // still gets one pixel.
  QSize size = w->size().expandedTo(QSize(1, 1));
  if (w->backing().size() != size) {
    QImage fresh(size, QImage::Format_ARGB32_Premultiplied);
    fresh.fill(w->palette().color(QPalette::Window));
    if (!w->backing().isNull()) {
      QPainter p(&fresh);
      // PM's origin is the bottom left corner, so the old picture stays anchored at the bottom.
      // Growing from 100 to 140 rows draws it at y = 40; shrinking from 140 to 100 draws it at y =
      // -40 and cuts off the top.
      p.drawImage(0, size.height() - w->backing().height(), w->backing());
    }
    w->backing() = fresh;
  }
  return &w->backing();
}

void FlushBackingImage(HWND hwnd, const QRect& dirtyQt) {
  if (auto* w = dynamic_cast<PmWidget*>(Native(hwnd))) w->Flush(dirtyQt);
}

// Flips from PM's bottom-up coordinates to Qt's top-down ones; cy is the height of the area both
// are relative to. With cy = 100, yBottom = 10 and yTop = 30 give top = 70 and height = 20.
QRect ToQtRect(const RECTL& r, LONG cy) {
  return QRect(int(r.xLeft), int(cy - r.yTop), int(r.xRight - r.xLeft), int(r.yTop - r.yBottom));
}

// The inverse of ToQtRect. It uses top() + height() because QRect::bottom() is one less than the
// exclusive edge PM wants: with cy = 100, top 70 and height 20 give yBottom = 10 and yTop = 30.
RECTL ToPmRect(const QRect& r, LONG cy) {
  return RECTL{r.left(), cy - (r.top() + r.height()), r.left() + r.width(), cy - r.top()};
}

// An empty handler turns drops off. The loop brings existing widgets into line, and CreateNative
// makes the same test for later ones.
void SetDragHandler(DragHandler handler) {
  g_dragHandler = std::move(handler);
  for (auto& [h, w] : g_widgets)
    if (w) w->setAcceptDrops(bool(g_dragHandler));
}

// Common path for the four drag events. The handler gets the position in PM coordinates of the
// window that owns the widget, or (0, 0) for a leave, which comes with a null event.
void DispatchDrag(DragKind kind, QWidget* widget, QDropEvent* event) {
  HandlerScope scope;
  HWND hwnd = WindowOfWidget(widget);
  if (!g_dragHandler || !hwnd) {
    // Ignoring the event tells Qt that the drop is refused here.
    if (event) event->ignore();
    return;
  }
  POINTL ptl{0, 0};
  if (event) {
    QWidget* ww = WindowWidgetOf(widget);
    QPoint p = widget->mapTo(ww ? ww : widget, event->position().toPoint());
    ptl = POINTL{p.x(), ToPmY(p.y(), (ww ? ww : widget)->height())};
  }
  g_dragHandler(kind, hwnd, ptl, event);
}

// Turns a PM font name, "points.face" with optional style words, into a QFont. "9.WarpSans"
// matches none of the faces below, so it keeps DejaVu Sans, at 9 * 96 / 72 - 1 = 11 pixels.
QFont FontFromPmName(const char* name) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  if (!name || !*name) {
    font.setPointSize(9);
    return font;
  }
  std::string s = name;
  size_t dot = s.find('.');
  // Without a dot the whole name is the face and the size is 10 points, giving 960 / 72 = 13, less
  // 1, so 12 pixels. A prefix that is not a number reads as 0 and ends at the minimum of 6 pixels.
  int points = dot == std::string::npos ? 10 : std::atoi(s.substr(0, dot).c_str());
  std::string face = dot == std::string::npos ? s : s.substr(dot + 1);
  // Removes the word it finds, since the comparisons below need the bare face name: "10.Helv Bold"
  // leaves "Helv" and sets bold. The form with a leading space is tried first so that the space
  // goes with it.
  auto has = [&](const char* word) {
    size_t at = face.find(word);
    if (at == std::string::npos) return false;
    face.erase(at, std::strlen(word));
    return true;
  };
  bool bold = has(" Bold") || has("Bold");
  bool italic = has(" Italic") || has("Italic");
  while (!face.empty() && face.back() == ' ') face.pop_back();
  if (face == "Helv" || face == "Helvetica") {
    // Helv is Helvetica: a face of its widths where one is installed, since
    // DejaVu Sans is about a seventh wider and overruns the room a template
    // leaves a Helv text.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  } else if (face == "Tms Rmn" || face == "Times New Roman" || face == "Times") {
    font.setFamily(QStringLiteral("DejaVu Serif"));
    font.setStyleHint(QFont::Serif);
  } else if (face == "Courier" || face == "System Monospaced" || face == "System VIO") {
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
  }
  // PM point sizes are the bitmap fonts' nominal sizes on a 96 dpi screen.
  font.setPixelSize(std::max(6, points * 96 / 72 - 1));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// The window's font as PM sees it, with 9 point WarpSans when no font is set. The query gets one
// byte less than the buffer holds, so the terminator written afterwards overwrites nothing of the
// name.
QFont WindowFont(HWND hwnd) {
  char name[128] = "";
  ULONG found = 0;
  WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof name - 1, name, 0);
  name[sizeof name - 1] = 0;
  return FontFromPmName(found ? name : "9.WarpSans");
}

// The value is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. When the parameter
// is not set the colour is invalid, and ApplyPresParams takes that as "leave the palette alone".
QColor WindowPresColor(HWND hwnd, ULONG id) {
  ULONG rgb = 0, found = 0;
  if (WinQueryPresParam(hwnd, id, 0, &found, sizeof rgb, &rgb, 0) != sizeof rgb) return QColor();
  return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
}

// Null image when the resource is not found or Qt cannot decode it, so callers test isNull().
QImage LoadResourceImage(HMODULE hmod, ULONG type, ULONG id) {
  res::Blob blob;
  if (!res::LoadImageData(hmod, type, id, &blob)) return QImage();
  QImage image;
  image.loadFromData(blob.data, int(blob.size));
  return image;
}

// A pointer without a system id comes from the program's resources; a system one is drawn with the
// nearest standard icon of the Qt style, an up arrow where the switch has no match.
QImage PointerImage(HPOINTER hptr) {
  PointerSource s;
  if (!QueryPointerSource(hptr, &s)) return QImage();
  if (!s.systemId) return LoadResourceImage(s.hmod, RT_POINTER, s.id);
  QStyle::StandardPixmap sp = QStyle::SP_ArrowUp;
  switch (s.systemId) {
    case SPTR_ICONINFORMATION: sp = QStyle::SP_MessageBoxInformation; break;
    case SPTR_ICONQUESTION: sp = QStyle::SP_MessageBoxQuestion; break;
    case SPTR_ICONERROR: sp = QStyle::SP_MessageBoxCritical; break;
    case SPTR_ICONWARNING: sp = QStyle::SP_MessageBoxWarning; break;
    case SPTR_FILE: sp = QStyle::SP_FileIcon; break;
    case SPTR_FOLDER: sp = QStyle::SP_DirIcon; break;
    case SPTR_MULTFILE: sp = QStyle::SP_FileIcon; break;
    case SPTR_PROGRAM: sp = QStyle::SP_ComputerIcon; break;
    default: break;
  }
  // The style belongs to the application object, so there is nothing to ask before that exists.
  if (!qApp) return QImage();
  return QApplication::style()->standardPixmap(sp).toImage();
}

// xcb_connect returns a connection object even on failure, so the error has to be asked for
// separately, and the object is released in both cases.
static bool DisplayReachable(const char* display) {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display, &screen);
  bool reachable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reachable;
}

// Makes the QApplication, or accepts one the host program already has. On failure it returns false
// with the reason in error, which may be null.
bool EnsureApplication(std::string* error) {
  if (QCoreApplication::instance()) {
    // Widgets need a full QApplication; a host running a QCoreApplication or QGuiApplication
    // cannot show them.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      if (error) *error = "the host application is not a widget application";
      return false;
    }
    return true;
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool hasPlatform = platform && *platform;
  if (!hasPlatform && !(display && *display) && !(wayland && *wayland)) {
    if (error)
      *error = "no display to show windows on: DISPLAY is not set "
               "(set QT_QPA_PLATFORM=offscreen to run without a screen)";
    return false;
  }
  // Named as the program was started: Qt derives the X11 window class from
  // it, which desktops use to group windows and match them to their entry.
  // Qt ends the process when the display it is told of cannot be reached:
  // try it first, so the caller hears why instead.
  bool onX = !hasPlatform ? !(wayland && *wayland) : std::strcmp(platform, "xcb") == 0;
  if (onX && display && *display && !DisplayReachable(display)) {
    if (error) *error = std::string("cannot reach the display \"") + display + "\" named by DISPLAY";
    return false;
  }
  // Static because QApplication keeps references to argc and argv for as long as it lives.
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  // A menu bar is a window of its frame, as on PM, never the desktop's
  // global menu: Qt need not ask the session bus for one (which, with no
  // session bus, starts dbus-launch at every start).
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  {
    UnreachableSessionBus bus;
    // After the bus is named: from here on the environment only loses that
    // name again, in place.
    if (onX) StartReadingFontConfiguration();
    new QApplication(argc, argv);
    // The accessibility bridge is made by its first question, and asks the
    // session bus then: here, while the answer is known.
    QAccessible::isActive();
  }
  QCoreApplication::setApplicationName(QString::fromLocal8Bit(program_invocation_short_name));
  // Closing windows must not end the event processing: the PM program decides when it is finished.
  QApplication::setQuitOnLastWindowClosed(false);
  return true;
}

// --- input ---------------------------------------------------------------------
void PassToNative(HWND hwnd) {
  // Marks the innermost delivery, and just when it is for this window, so a call made on behalf of
  // another window cannot let the wrong event through.
  if (!g_input.empty() && g_input.back().hwnd == hwnd) g_input.back().native = true;
}

// Turns a Qt input event into a PM message and sends it. True means the event is used up; false
// leaves it to the Qt widget, because it is no input of a live window, has no PM message, or the
// handler called PassToNative.
bool DeliverInput(HWND hwnd, QWidget* widget, QEvent* event) {
  if (!hwnd || !WinIsWindow(0, hwnd)) return false;
  // Keeps the widgets alive until this returns, even if the handler destroys the window.
  HandlerScope scope;
  QWidget* ww = Native(hwnd);
  if (!ww) return false;
  // A disabled window, or one inside a disabled window (the owner of a
  // dialog that runs), gets no input: the event goes no further.
  if (!ww->isEnabled()) return true;
  ULONG msg = 0;
  MPARAM mp1 = 0, mp2 = 0;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = widget->mapTo(ww, m->position().toPoint());
      if (widget != ww && !ww->isAncestorOf(widget)) p = m->position().toPoint();
      int base = 0;
      Qt::MouseButton b = m->button();
      if (event->type() == QEvent::MouseMove) {
        msg = WM_MOUSEMOVE;
      } else {
        // Relies on the order of the PM messages: the up message is down + 1 and the double click
        // down + 2, so releasing the right button gives WM_BUTTON2DOWN + 1. Other buttons have no
        // message and stay with Qt.
        base = b == Qt::LeftButton ? WM_BUTTON1DOWN : b == Qt::RightButton ? WM_BUTTON2DOWN
               : b == Qt::MiddleButton ? WM_BUTTON3DOWN : 0;
        if (!base) return false;
        msg = ULONG(base + (event->type() == QEvent::MouseButtonRelease ? 1
                            : event->type() == QEvent::MouseButtonDblClick ? 2 : 0));
      }
      // x is in the low half and y, counted from the window's bottom, in the high half.
      mp1 = MPFROM2SHORT(SHORT(p.x()), SHORT(ToPmY(p.y(), ww->height())));
      mp2 = MPFROM2SHORT(0, KeyModifiers(m->modifiers()));
      break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      bool up = event->type() == QEvent::KeyRelease;
      USHORT vk = VirtualKey(k->key(), k->modifiers() & Qt::KeypadModifier);
      USHORT ch = KeyChar(k);
      USHORT fs = USHORT(KeyModifiers(k->modifiers()) | KC_SCANCODE);
      if (vk) fs |= KC_VIRTUALKEY;
      if (ch) fs |= KC_CHAR;
      if (up) fs |= KC_KEYUP;
      if (k->isAutoRepeat()) fs |= KC_PREVDOWN;
      // Accelerators are tried on the press alone, and a key one of them takes sends no WM_CHAR.
      if (!up && TranslateAccelKey(hwnd, fs, ch, vk)) return true;
      // F1 that no accelerator took asks the nearest frame (or dialog) for help.
      if (vk == VK_F1 && !(fs & (KC_CTRL | KC_ALT | KC_SHIFT))) {
        // The press posts WM_HELP to the frame; the release posts nothing, but is used up as well,
        // so the window sees neither half of the key.
        if (!up) {
          if (HWND frame = FrameOf(hwnd))
            WinPostMsg(frame, WM_HELP, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)),
                       MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        }
        return true;
      }
      msg = WM_CHAR;
      mp1 = MPFROMSH2CH(fs, 1, k->nativeScanCode() & 0xff);
      mp2 = MPFROM2SHORT(ch, vk);
      break;
    }
    default:
      return false;
  }
  // The frame must be on the stack before the message goes out, for PassToNative to find it.
  // Nested deliveries pop their own frames, so back() is this one again afterwards; a reference
  // held across the call could dangle when the vector grows.
  g_input.push_back({hwnd, false});
  SendToWindow(hwnd, msg, mp1, mp2);
  bool native = g_input.back().native;
  g_input.pop_back();
  return !native;
}

// --- generic window widget -------------------------------------------------------
PmWidget::PmWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  // Without tracking, Qt reports moves just while a button is down, and WM_MOUSEMOVE would be
  // missing the rest of the time.
  setMouseTracking(true);
  // Clicks and Tab do not move Qt's focus here by themselves; PM assigns it through
  // QtBackend::SetFocus.
  setFocusPolicy(Qt::NoFocus);
  // paintEvent copies the exposed area from the backing image, so a background drawn by Qt first
  // would just flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PmWidget::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // The result is ignored because a PmWidget has no native behaviour to fall back on. The
      // event is accepted in either case, or Qt would offer it to the parent widget and the parent
      // window would get it too.
      if (hwnd_) DeliverInput(hwnd_, this, e);
      e->accept();
      return true;
    case QEvent::FocusIn:
      if (hwnd_) {
        HandlerScope scope;
        NoteFocus(hwnd_);
      }
      break;
    case QEvent::Show:
      invalid_ = QRegion(rect());
      break;
    default: break;
  }
  return QWidget::event(e);
}

// The whole window is painted anew after a resize. A top-level widget also reports its size to PM,
// since the user or the window manager may have changed it; a child's size comes from PM.
void PmWidget::resizeEvent(QResizeEvent* e) {
  invalid_ = QRegion(rect());
  if (hwnd_ && !parentWidget()) FrameResizedByHost(hwnd_, this);
  QWidget::resizeEvent(e);
}

// Runs in two steps: WM_PAINT draws into the backing image where that is out of date, then the
// exposed area is copied to the screen. A mere exposure of valid content sends no message at all.
void PmWidget::paintEvent(QPaintEvent* e) {
  HandlerScope scope;
  QImage* image = hwnd_ ? BackingImage(hwnd_) : nullptr;
  if (!image) return;
  QRect area = e->rect();
  if (!painted_ || invalid_.intersects(area)) {
    painted_ = true;
    invalid_ -= area;  // what WM_PAINT invalidates again stays invalid
    QPainter p(image);
    p.setClipRect(area);
    PaintSession session;
    session.hwnd = hwnd_;
    session.painter = &p;
    session.height = height();
    session.update = ToPmRect(area, height());
    // CurrentPaintSession finds the session by handle, so it must be stored before the first
    // message below is sent.
    g_sessions[hwnd_] = &session;
    HWND parent = WinQueryWindow(hwnd_, QW_PARENT);
    WindowInfo pinfo;
    if (QueryWindowInfo(parent, &pinfo) && pinfo.isFrame) {
      RECTL r = session.update;
      // A window directly inside a frame is asked first whether it wants its background erased; a
      // nonzero answer has the area filled with white before WM_PAINT draws over it.
      if (SendToWindow(hwnd_, WM_ERASEBACKGROUND, 0, &r)) p.fillRect(area, Qt::white);
    }
    // The handler may destroy the window, so the handle is copied first; the session has to be
    // removed under the handle it was stored with, as it dies with this block.
    HWND self = hwnd_;
    SendToWindow(self, WM_PAINT, 0, 0);
    g_sessions.erase(self);
  }
  QPainter wp(this);
  wp.drawImage(area, *image, area);
}

// The host's close request is always refused. The posted SC_CLOSE lets the program decide, and the
// window goes away when PM destroys it.
void PmWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (!hwnd_) return;
  HandlerScope scope;
  WinPostMsg(hwnd_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void PmWidget::dragEnterEvent(QDragEnterEvent* e) { DispatchDrag(DragKind::Enter, this, e); }
void PmWidget::dragMoveEvent(QDragMoveEvent* e) { DispatchDrag(DragKind::Move, this, e); }
void PmWidget::dragLeaveEvent(QDragLeaveEvent*) { DispatchDrag(DragKind::Leave, this, nullptr); }
void PmWidget::dropEvent(QDropEvent* e) { DispatchDrag(DragKind::Drop, this, e); }

// Carries a size set by the host into the PM record.
void FrameResizedByHost(HWND hwnd, QWidget* widget) {
  WindowInfo info;
  if (!QueryWindowInfo(hwnd, &info)) return;
  QRect g = widget->geometry();
  // Sizes already equal mean the change came from PM through Place; answering it would send the
  // same geometry round again.
  if (g.width() == info.cx && g.height() == info.cy) return;
  HandlerScope scope;
  // PM wants the bottom edge counted from the screen's bottom: on a screen 768 high, a window at y
  // = 100 that is 200 high gets 768 - 300 = 468.
  LONG y = ScreenHeight() - (g.y() + g.height());
  WinSetWindowPos(hwnd, 0, g.x(), y, g.width(), g.height(), SWP_MOVE | SWP_SIZE);
}

// --- the back end ------------------------------------------------------------------
class QtBackend : public Backend {
 public:
  bool InitGuiThread(std::string* error) override {
    if (!EnsureApplication(error)) return false;
    // The test keeps a repeated call from making a second target and connecting the focus handler
    // twice.
    if (!g_wake) {
      g_wake = new WakeTarget;
      QObject::connect(qApp, &QGuiApplication::focusWindowChanged, g_wake, PassFocusFromDisabled);
    }
    RegisterControlClasses();
    InstallMessageBoxPresenter();
    // DosBeep rings the desktop's bell, from whichever thread beeps.
    os2p::proc::SetDefaultBeepSounder([](const os2p::proc::Beep&) {
      os2p::win::PostToGuiThread([] { QApplication::beep(); });
    });
    return true;
  }

  // Blocks until Qt has an event; Wake ends the wait by posting one.
  void WaitForEvents() override {
    BuryDead();
    // processEvents() does not deliver deferred deletions, so objects given to deleteLater() would
    // pile up without this. Inside a handler they stay pending, for the same reason BuryDead holds
    // back.
    if (!g_handlerDepth) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }

  void ProcessPendingEvents() override {
    BuryDead();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  void Wake() override {
    // postEvent may be called from any thread and takes ownership of the event. Before
    // InitGuiThread there is no target and the call does nothing.
    if (g_wake) QCoreApplication::postEvent(g_wake, new QEvent(WakeTarget::kWakeEvent));
  }

  // Makes the widget for a window: a control widget if CreateControlWidget has one for the class,
  // otherwise a PmWidget that paints through messages. Without a parent widget it becomes a
  // top-level window.
  void* CreateNative(HWND hwnd) override {
    WindowInfo info;
    if (!QueryWindowInfo(hwnd, &info)) return nullptr;
    QWidget* parent = Native(info.parent);
    QWidget* widget = CreateControlWidget(hwnd, info.className, info.style, parent);
    if (!widget) {
      auto* pm = new PmWidget(hwnd, parent);
      if (!parent) pm->setAttribute(Qt::WA_QuitOnClose, false);
      // A dialog is a dialog to the host's window manager too: its owner
      // is set when it is shown.
      if (!parent && IsDialogFrame(info)) pm->setWindowFlag(Qt::Dialog);
      widget = pm;
    }
    widget->setProperty(kHwndProperty, uint(hwnd));
    widget->setAcceptDrops(bool(g_dragHandler));
    // Starts hidden; VisibilityChanged shows it once it is placed.
    widget->hide();
    g_widgets[hwnd] = widget;
    ApplyPresParams(hwnd, widget);
    if (!parent) widget->setWindowTitle(FromPm(info.text));
    return widget;
  }

  // Cuts the window and its descendants off from their widgets at once, then leaves the deletion
  // to BuryDead, since one of these widgets may be the one whose event is being handled.
  void DestroyNative(HWND hwnd) override {
    // Has to be fetched before the loop, which erases the map entry.
    QWidget* widget = Native(hwnd);
    std::vector<HWND> all;
    Collect(hwnd, &all);
    for (HWND h : all) {
      if (QWidget* w = Native(h)) {
        // With the property gone, late events on the widget no longer lead back to the dead
        // handle.
        w->setProperty(kHwndProperty, QVariant());
        if (auto* pm = dynamic_cast<PmWidget*>(w)) pm->Detach();
      }
      g_widgets.erase(h);
      g_sessions.erase(h);
    }
    if (!widget) return;
    widget->hide();
    g_graveyard.push_back(widget);
    BuryDead();
  }

  void GeometryChanged(HWND hwnd) override {
    Place(hwnd);
    // A child's Qt position depends on its parent's height, so the children move when that
    // changes. Deeper descendants keep their place relative to their own parents.
    for (HWND child : ChildWindows(hwnd)) Place(child);
  }

  void VisibilityChanged(HWND hwnd) override {
    QWidget* w = Native(hwnd);
    WindowInfo info;
    if (!w || !QueryWindowInfo(hwnd, &info)) return;
    // Windows of this class stay hidden and are skipped by Place; TextChanged shows their text as
    // the host window's title instead.
    if (info.className == "#9") {
      w->hide();
      return;
    }
    bool visible = info.style & WS_VISIBLE;
    if (visible && !w->parentWidget()) {
      // Owner and position are both set before the first show, so the window manager sees a dialog
      // that belongs to its owner and stands in its place from the start.
      if (IsDialogFrame(info) && !w->isVisible()) KeepAboveOwner(w, info.owner);
      Place(hwnd);
    }
    w->setVisible(visible);
  }

  void EnabledChanged(HWND hwnd) override {
    if (QWidget* w = Native(hwnd)) {
      WindowInfo info;
      QueryWindowInfo(hwnd, &info);
      w->setEnabled(info.enabled);
    }
  }

  void ZOrderChanged(HWND hwnd) override {
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    std::vector<HWND> children = ChildWindows(parent);
    // Each raise() puts a widget above its siblings, so going through the list backwards leaves
    // its first window on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (QWidget* w = Native(*it))
        if (w->parentWidget() || !Offscreen()) w->raise();
  }

  void TextChanged(HWND hwnd) override {
    WindowInfo info;
    if (!QueryWindowInfo(hwnd, &info)) return;
    QWidget* w = Native(hwnd);
    if (!w) return;
    if (info.isFrame && !w->parentWidget()) {
      w->setWindowTitle(FromPm(info.text));
      // The icon is asked of the window itself. Without one, or with an image that cannot be
      // loaded, the icon already set stays.
      HPOINTER icon = HPOINTER(LONGFROMMR(CallWindowProc(hwnd, WM_QUERYICON, 0, 0)));
      QImage img = icon ? PointerImage(icon) : QImage();
      if (!img.isNull()) w->setWindowIcon(QIcon(QPixmap::fromImage(img)));
    } else if (info.className == "#9") {
      if (QWidget* top = w->window()) top->setWindowTitle(FromPm(info.text));
    }
  }

  void PresParamChanged(HWND hwnd, ULONG id) override {
    if (QWidget* w = Native(hwnd)) ApplyPresParams(hwnd, w);
  }

  void SetFocus(HWND hwnd) override {
    QWidget* w = Native(hwnd);
    if (!w) return;
    QWidget* target = w->focusProxy() ? w->focusProxy() : w;
    // A scroll area takes the focus itself, even if it names a proxy.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) target = area;
    target->setFocus(Qt::OtherFocusReason);
  }

  void Activate(HWND hwnd) override {
    if (QWidget* w = Native(hwnd)) {
      if (!Offscreen()) w->raise();
      if (w->isVisible()) w->activateWindow();
    }
  }

  void Invalidate(HWND hwnd, const RECTL* rcl) override {
    QWidget* w = Native(hwnd);
    if (!w) return;
    QRect r = rcl ? ToQtRect(*rcl, w->height()) : w->rect();
    // A plain update() would make a PmWidget copy its old image again: paintEvent sends WM_PAINT
    // just where the area has been marked invalid.
    if (auto* pm = dynamic_cast<PmWidget*>(w)) pm->Invalidate(r);
    else w->update(r);
  }

  void Update(HWND hwnd) override {
    if (QWidget* w = Native(hwnd))
      if (w->isVisible()) w->repaint();
  }

  // The old grab is released before the new one is made. A handle without a widget, such as 0,
  // therefore just ends the capture.
  void SetCapture(HWND hwnd) override {
    if (captured_ && captured_->isVisible()) captured_->releaseMouse();
    captured_ = Native(hwnd);
    if (captured_ && captured_->isVisible() && !Offscreen())
      captured_->grabMouse();
  }

  // Qt keeps override cursors on a stack, so waitCursor_ makes sure that one push is matched by
  // one pop however often the same pointer is set.
  void SetPointer(HPOINTER hptr) override {
    PointerSource s;
    bool wait = QueryPointerSource(hptr, &s) && s.systemId == SPTR_WAIT;
    if (wait && !waitCursor_) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      waitCursor_ = true;
    } else if (!wait && waitCursor_) {
      QGuiApplication::restoreOverrideCursor();
      waitCursor_ = false;
    }
  }

  bool PointerPos(POINTL* ptl) override {
    if (!qApp) return false;
    // Pixel rows run from 0 to height - 1 in both systems, hence the extra 1 in the flip: on a
    // screen 768 high, Qt's row 0 becomes 767 and row 767 becomes 0.
    QPoint p = QCursor::pos();
    *ptl = POINTL{p.x(), ScreenHeight() - 1 - p.y()};
    return true;
  }

  void ScreenSize(LONG* cx, LONG* cy) override {
    QScreen* s = qApp ? QGuiApplication::primaryScreen() : nullptr;
    // Without an application or a screen, callers still get a usable size, so the coordinate flips
    // do not work with zero.
    if (!s) {
      *cx = 1024;
      *cy = 768;
      return;
    }
    *cx = s->geometry().width();
    *cy = s->geometry().height();
  }

  void FontMetrics(const std::string& font, double* cxChar, double* cyChar) override {
    QFontMetricsF fm(FontFromPmName(font.c_str()));
    *cxChar = fm.averageCharWidth();
    *cyChar = fm.height();
  }

  void Beep() override {
    ++beeps_;
    if (qApp) QApplication::beep();
  }

 private:
  // The offscreen platform cannot stack top-level windows (and says so).
  static bool Offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

  void Collect(HWND hwnd, std::vector<HWND>* out) {
    out->push_back(hwnd);
    for (HWND c : ChildWindows(hwnd)) Collect(c, out);
  }

  // Moves a widget to where the PM record says its window is, measured from the parent's height,
  // or the screen's for a top-level window.
  void Place(HWND hwnd) {
    QWidget* w = Native(hwnd);
    WindowInfo info;
    if (!w || !QueryWindowInfo(hwnd, &info)) return;
    if (info.className == "#9") return;
    LONG parentCy;
    if (!w->parentWidget()) {
      parentCy = ScreenHeight();
    } else {
      WindowInfo p;
      if (!QueryWindowInfo(info.parent, &p)) return;
      parentCy = p.cy;
    }
    // PM's y is the bottom edge: in a parent 200 high, y = 10 and cy = 30 put the top at 200 - 40
    // = 160.
    QRect r(int(info.x), int(parentCy - (info.y + info.cy)), int(info.cx), int(info.cy));
    // Leaving an unchanged geometry alone ends the round trip that FrameResizedByHost starts.
    if (w->geometry() != r) w->setGeometry(r);
  }

  void ApplyPresParams(HWND hwnd, QWidget* w) {
    char name[128];
    ULONG found = 0;
    // A font is applied just where it is set on the window itself; the colours below are asked for
    // without that restriction.
    if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof name, name, QPF_NOINHERIT))
      w->setFont(WindowFont(hwnd));
    QColor fg = WindowPresColor(hwnd, PP_FOREGROUNDCOLOR);
    QColor bg = WindowPresColor(hwnd, PP_BACKGROUNDCOLOR);
    if (fg.isValid() || bg.isValid()) {
      QPalette pal = w->palette();
      if (fg.isValid()) {
        // Qt widgets take their text colour from different palette roles depending on their kind,
        // so the foreground is set for labels, entry fields and buttons alike. The background
        // likewise covers Window and Base.
        pal.setColor(QPalette::WindowText, fg);
        pal.setColor(QPalette::Text, fg);
        pal.setColor(QPalette::ButtonText, fg);
      }
      if (bg.isValid()) {
        pal.setColor(QPalette::Window, bg);
        pal.setColor(QPalette::Base, bg);
      }
      w->setPalette(pal);
    }
  }

  // Weak, so that a widget deleted while it holds the capture is not touched by the next
  // SetCapture.
  QPointer<QWidget> captured_;
  bool waitCursor_ = false;
  int beeps_ = 0;
};

}  // namespace os2p::qt

// Linking the back end registers it: os2_qt asks the linker for this
// symbol, so this file is part of every program that links os2_qt, and its
// initialiser runs before main (the core keeps the pointer in a
// constant-initialised slot, so the order of initialisers does not matter).
namespace os2p::qt {
// Runs before main, when no QApplication exists, so constructing QtBackend must not use Qt's GUI;
// that work waits for InitGuiThread.
static bool RegisterQtBackend() {
  static QtBackend backend;
  win::RegisterBackend(&backend);
  return true;
}
}  // namespace os2p::qt

// extern "C" gives the symbol the plain name the linker is asked for, and extern keeps the const
// from being local to this file.
extern "C" const bool os2p_qt_backend_registered = os2p::qt::RegisterQtBackend();
