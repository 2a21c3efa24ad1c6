// The drawing calls. Each works on the painter of its presentation space in
// PM coordinates: lines and boxes include both end points, as PM draws them;
// WinFillRect leaves out the right and top edges of its rectangle.
#include <QPen>

#include "os2gpi.h"
#include "ps.h"

using namespace os2p::gpi;

namespace {

// Sets the whole state before each line or outline, because spaces bound during one WM_PAINT share
// the same painter. Width 0 gives a pen one pixel wide under any transform, and without
// antialiasing the pixels get the exact colour.
void UseSolidPen(PresentationSpace& ps) {
  QPen pen(ColorOfIndex(ps.color));
  pen.setWidth(0);
  pen.setCapStyle(Qt::SquareCap);
  ps.painter->setPen(pen);
  ps.painter->setBrush(Qt::NoBrush);
  ps.painter->setRenderHint(QPainter::Antialiasing, false);
}

// PM rectangle with inclusive corners to the Qt rectangle covering the same
// pixels.
QRect InclusiveRect(const PresentationSpace& ps, POINTL a, POINTL b) {
  // PM's y grows upwards, so the top left corner in Qt terms has the smaller x and the larger y.
  // The corners may come in any order: (2,3) and (10,12) give 9 by 10 pixels.
  QPoint p = ToQt(ps, std::min(a.x, b.x), std::max(a.y, b.y));
  return QRect(p.x(), p.y(), std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1);
}

}  // namespace

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
  PresentationSpace* ps = FindPresentationSpace(hps);
  if (!ps) return FALSE;
  // The index is kept as given and turned into a colour only when something is drawn.
  ps->color = lColor;
  return TRUE;
}

LONG APIENTRY GpiQueryColor(HPS hps) {
  PresentationSpace* ps = FindPresentationSpace(hps);
  return ps ? ps->color : CLR_ERROR;
}

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace* ps = FindPresentationSpace(hps);
  if (!ps || !pptlPoint) return FALSE;
  ps->position = *pptlPoint;
  return TRUE;
}

LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint) {
  PresentationSpace* ps = FindPresentationSpace(hps);
  if (!ps || !pptlEndPoint) return GPI_ERROR;
  UseSolidPen(*ps);
  QPoint from = ToQt(*ps, ps->position.x, ps->position.y);
  QPoint to = ToQt(*ps, pptlEndPoint->x, pptlEndPoint->y);
  // A line without length still sets its one pixel, since both ends belong to it.
  if (from == to)
    ps->painter->drawPoint(from);
  else
    ps->painter->drawLine(from, to);
  ps->position = *pptlEndPoint;
  return GPI_OK;
}

LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound) {
  PresentationSpace* ps = FindPresentationSpace(hps);
  // DRO_OUTLINEFILL is DRO_FILL and DRO_OUTLINE together, so past this check the two bits can be
  // tested one by one.
  if (!ps || !pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL) return GPI_ERROR;
  QRect box = InclusiveRect(*ps, ps->position, *pptlPoint);
  QColor color = ColorOfIndex(ps->color);
  if (lControl & DRO_FILL) ps->painter->fillRect(box, color);
  if (lControl & DRO_OUTLINE) {
    UseSolidPen(*ps);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so a box 9
    // wide is drawn as 8 to end on its last column.
    ps->painter->drawRect(box.adjusted(0, 0, -1, -1));
  }
  // The current position stays where the box started.
  return GPI_OK;
}

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  PresentationSpace* ps = FindPresentationSpace(hps);
  if (!ps || !prcl) return FALSE;
  // An empty or reversed rectangle draws nothing but counts as success.
  if (prcl->xRight <= prcl->xLeft || prcl->yTop <= prcl->yBottom) return TRUE;
  // yTop is outside the area, so the "- 1" of the usual flip drops out: with height 10, yBottom 2
  // and yTop 6 the Qt rows are 4 to 7, which are PM rows 5 down to 2.
  QRect area(prcl->xLeft, ps->height - prcl->yTop, prcl->xRight - prcl->xLeft,
             prcl->yTop - prcl->yBottom);
  ps->painter->fillRect(area, ColorOfIndex(lColor));
  return TRUE;
}

BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst,
                            LONG clrFore, LONG clrBack, ULONG fl) {
  PresentationSpace* ps = FindPresentationSpace(hpsDst);
  const QImage* image = FindBitmap(hbm);
  if (!ps || !image || !pptlDst) return FALSE;
  QRect source = image->rect();
  if (pwrcSrc) {
    // Source rectangle in the bitmap's own PM coordinates.
    source = QRect(pwrcSrc->xLeft, image->height() - pwrcSrc->yTop,
                   pwrcSrc->xRight - pwrcSrc->xLeft, pwrcSrc->yTop - pwrcSrc->yBottom)
                 .intersected(image->rect());
  }
  QRect target;
  if (fl & DBM_STRETCH) {
    // For DBM_STRETCH the caller must pass a whole RECTL through the point pointer, as all four of
    // its fields are read.
    const RECTL* r = reinterpret_cast<const RECTL*>(pptlDst);
    target = QRect(r->xLeft, ps->height - r->yTop, r->xRight - r->xLeft, r->yTop - r->yBottom);
  } else {
    // The point is the lower left corner: at y 5 in a space 10 high, a bitmap 2 high starts at Qt
    // row 3.
    target = QRect(pptlDst->x, ps->height - pptlDst->y - source.height(), source.width(),
                   source.height());
  }
  if (fl & DBM_INVERT) {
    // Inverts a copy, so the stored bitmap keeps its colours for later calls.
    QImage inverted = image->copy(source);
    inverted.invertPixels();
    ps->painter->drawImage(target, inverted);
  } else {
    ps->painter->drawImage(target, *image, source);
  }
  return TRUE;
}
