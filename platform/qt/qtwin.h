// The Qt back end's interface for the rest of the platform: the widget of a
// window, painting, drops, fonts and images. GUI thread only, unless said.
//
// Painting. A window's widget keeps a backing image of the window's size.
// When Qt asks the widget to paint, the back end sends WM_ERASEBACKGROUND
// (client windows of frames) and WM_PAINT through the window's current
// procedure with a PaintSession open: WinBeginPaint takes its painter, which
// draws into the backing image; the image is then shown. Outside WM_PAINT,
// WinGetPS draws into BackingImage() and WinReleasePS calls
// FlushBackingImage() so that the widget shows it without another WM_PAINT.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <functional>
#include <string>

#include "os2win.h"

class QWidget;
class QPainter;
class QDropEvent;

namespace os2p::qt {

// The widget that shows hwnd; nullptr for object windows.
QWidget* WidgetOf(HWND hwnd);
// The window shown by widget or by its nearest ancestor that shows one.
HWND WindowOfWidget(const QWidget* widget);

struct PaintSession {
  HWND hwnd = 0;
  QPainter* painter = nullptr;  // on the backing image, Qt coordinates (top left origin)
  RECTL update{};               // the area to repaint, PM coordinates of hwnd
  LONG height = 0;              // the window's height, for flipping y
};
// The session of hwnd's WM_PAINT now being handled; nullptr outside it.
PaintSession* CurrentPaintSession(HWND hwnd);
// The backing image (window size, ARGB32 premultiplied); nullptr without a widget.
QImage* BackingImage(HWND hwnd);
// Shows the part of the backing image that was drawn outside WM_PAINT.
void FlushBackingImage(HWND hwnd, const QRect& dirtyQt);

// PM rectangle of a window cy pixels high <-> Qt rectangle (exclusive edges).
QRect ToQtRect(const RECTL& rcl, LONG cy);
RECTL ToPmRect(const QRect& rect, LONG cy);
// PM point <-> Qt point in the same window.
inline int ToQtY(LONG y, LONG cy) { return int(cy - 1 - y); }
inline LONG ToPmY(int y, LONG cy) { return LONG(cy - 1 - y); }

// Drag and drop over windows. The handler sees every drag event on any
// window's widget, with the window under the pointer and the point in its
// PM coordinates; it accepts or ignores the event itself. event is null
// for Leave. Without a handler, drops are refused.
enum class DragKind { Enter, Move, Leave, Drop };
using DragHandler = std::function<void(DragKind kind, HWND hwnd, POINTL ptl, QDropEvent* event)>;
void SetDragHandler(DragHandler handler);

// A PM font name ("10.Helv", "8.Helv", "18.Tms Rmn Bold") as a host font.
QFont FontFromPmName(const char* pszFontNameSize);
// The font of hwnd: its own PP_FONTNAMESIZE or the nearest ancestor's,
// else the system font.
QFont WindowFont(HWND hwnd);
// The colour presentation parameter id (PP_FOREGROUNDCOLOR...) of hwnd or
// its ancestors; invalid QColor when none is set.
QColor WindowPresColor(HWND hwnd, ULONG id);

// A bitmap, icon or pointer resource as an image; null image when missing.
QImage LoadResourceImage(HMODULE hmod, ULONG type, ULONG id);
// The image of a pointer or icon handle (WinLoadPointer, WinQuerySysPointer).
QImage PointerImage(HPOINTER hptr);

// Puts a top-level window of its own (a message box, the file dialog)
// above the top-level window of owner while both are shown, as PM keeps an
// owned window above its owner, and tells the host's window manager so (a
// transient window). A disabled owner given the keyboard focus passes it on
// to the window shown above it. Call before the window is first shown.
void KeepAboveOwner(QWidget* window, HWND owner);

// Creates the QApplication when there is none. Without a display it
// does not let Qt abort: it returns false with the reason in *error.
// Any thread may ask; it is created on the first caller's thread.
bool EnsureApplication(std::string* error);

}  // namespace os2p::qt
