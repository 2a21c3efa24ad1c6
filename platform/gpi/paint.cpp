// The window calls that hand out presentation spaces, and bitmap loading.
// Inside WM_PAINT a PS draws with the paint session's painter; outside it,
// WinGetPS paints the window's backing image and WinReleasePS shows it.
#include <QPainter>

#include "os2gpi.h"
#include "ps.h"
#include "qtwin.h"
#include "wininternal.h"

using namespace os2p::gpi;

namespace {

// A PS on the window's backing image, for drawing outside WM_PAINT. While
// the window is in WM_PAINT its image already has a painter: use that one.
HPS BindToBackingImage(HWND hwnd) {
  if (!os2p::win::IsGuiThread()) return NULLHANDLE;  // only the GUI thread may touch widgets
  if (os2p::qt::PaintSession* session = os2p::qt::CurrentPaintSession(hwnd))
    return BindPresentationSpace(session->painter, session->height, hwnd, session);
  QImage* image = os2p::qt::BackingImage(hwnd);
  if (!image) return NULLHANDLE;
  PresentationSpace ps;
  ps.ownedPainter = std::make_shared<QPainter>(image);
  ps.painter = ps.ownedPainter.get();
  ps.height = image->height();
  ps.hwnd = hwnd;
  ps.fromGetPS = true;
  return BindPresentationSpace(std::move(ps));
}

BOOL ReleaseSpace(HPS hps) {
  PresentationSpace ps = TakePresentationSpace(hps);
  if (!ps.painter) return FALSE;
  if (ps.ownedPainter) {
    ps.ownedPainter->end();
    ps.ownedPainter.reset();
    if (ps.fromGetPS) os2p::qt::FlushBackingImage(ps.hwnd, QRect(0, 0, 1 << 20, 1 << 20));
  }
  return TRUE;
}

}  // namespace

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  if (hps) {
    // The caller's own PS: only the update area is asked for.
    if (prclPaint) {
      os2p::qt::PaintSession* session = os2p::qt::CurrentPaintSession(hwnd);
      if (session) *prclPaint = session->update;
    }
    return hps;
  }
  os2p::qt::PaintSession* session = os2p::qt::CurrentPaintSession(hwnd);
  if (session) {
    if (prclPaint) *prclPaint = session->update;
    return BindPresentationSpace(session->painter, session->height, hwnd, session);
  }
  // Outside WM_PAINT the whole window is the area to paint.
  HPS bound = BindToBackingImage(hwnd);
  if (bound && prclPaint) {
    PresentationSpace* ps = FindPresentationSpace(bound);
    *prclPaint = RECTL{0, 0, ps->painter->device()->width(), ps->height};
  }
  return bound;
}

BOOL APIENTRY WinEndPaint(HPS hps) { return ReleaseSpace(hps); }

HPS APIENTRY WinGetPS(HWND hwnd) { return BindToBackingImage(hwnd); }

BOOL APIENTRY WinReleasePS(HPS hps) { return ReleaseSpace(hps); }

HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG width, LONG height) {
  QImage image = os2p::qt::LoadResourceImage(hmod, RT_BITMAP, id);
  if (image.isNull()) return NULLHANDLE;
  if (width > 0 && height > 0 && (image.width() != width || image.height() != height))
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return AddBitmap(std::move(image));
}
