// Presentation spaces of the personality: a handle bound to a QPainter that
// draws on a window (inside its paint event) or on its backing image, with
// the PM state a PS carries (colour, current position). Drawing works in PM
// coordinates; the painter works in Qt's, so every point is flipped against
// the height of the surface.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <memory>

#include "os2def.h"

namespace os2p::gpi {

struct PresentationSpace {
  QPainter* painter = nullptr;
  int height = 0;        // of the surface, in pixels
  HWND hwnd = 0;         // the window it belongs to, 0 for a memory surface
  LONG color = -3;       // CLR_DEFAULT
  POINTL position{0, 0};
  void* owner = nullptr; // whoever bound it: paint event or backing image
  // A PS of WinGetPS owns the painter on the window's backing image and
  // shows what was drawn when it is released.
  std::shared_ptr<QPainter> ownedPainter;
  bool fromGetPS = false;
};

// Binds a new presentation space to painter, whose surface is height pixels
// high. The painter must outlive the handle.
HPS BindPresentationSpace(QPainter* painter, int height, HWND hwnd, void* owner = nullptr);
// Takes over a PS record made by the caller (owned painter and all).
HPS BindPresentationSpace(PresentationSpace ps);
// Looks a handle up; nullptr for a handle that is not (or no longer) bound.
PresentationSpace* FindPresentationSpace(HPS hps);
// Releases a handle; the painter is left to its owner.
void UnbindPresentationSpace(HPS hps);
// Removes the handle and hands back its record (empty hwnd/painter if none).
PresentationSpace TakePresentationSpace(HPS hps);

// The colour a PM colour index stands for (CLR_*, SYSCLR_*, or an RGB value
// 0xRRGGBB given as a non-negative value above the table).
QColor ColorOfIndex(LONG index);

// PM point to the painter's pixel.
inline QPoint ToQt(const PresentationSpace& ps, LONG x, LONG y) {
  return QPoint(x, ps.height - 1 - y);
}

// Bitmaps: a handle per loaded image.
HBITMAP AddBitmap(QImage image);
const QImage* FindBitmap(HBITMAP hbm);

}  // namespace os2p::gpi
