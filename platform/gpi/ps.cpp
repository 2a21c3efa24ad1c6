/*
 * Keeps two process-wide tables, one of presentation spaces and one of images, and hands out
 * numeric handles to their entries. A space is bound, looked up by handle while drawing goes on,
 * and at the end either erased or moved out to the caller. One lock guards both tables, but just
 * for the lookup or change itself: a pointer from a find function is used after the lock is
 * released. std::map keeps that pointer good while other entries come and go, until its own entry
 * is removed.
 */
#include "ps.h"

#include <map>
#include <mutex>

#include "os2gpi.h"

namespace os2p::gpi {
namespace {

std::mutex g_lock;
std::map<HPS, PresentationSpace> g_spaces;
// Handles count up and are not reissued after a release, so a stale one finds nothing instead of a
// newer space.
HPS g_nextSpace = 0x10000;
std::map<HBITMAP, QImage> g_bitmaps;
HBITMAP g_nextBitmap = 0x20000;

}  // namespace

HPS BindPresentationSpace(QPainter* painter, int height, HWND hwnd, void* owner) {
  std::lock_guard<std::mutex> hold(g_lock);
  HPS hps = g_nextSpace++;
  // Indexing a new key inserts a default record, so colour and position start from the defaults in
  // the header.
  PresentationSpace& ps = g_spaces[hps];
  ps.painter = painter;
  ps.height = height;
  ps.hwnd = hwnd;
  ps.owner = owner;
  return hps;
}

HPS BindPresentationSpace(PresentationSpace ps) {
  std::lock_guard<std::mutex> hold(g_lock);
  HPS hps = g_nextSpace++;
  g_spaces[hps] = std::move(ps);
  return hps;
}

PresentationSpace TakePresentationSpace(HPS hps) {
  std::lock_guard<std::mutex> hold(g_lock);
  // An unknown handle gets this default record back. Finding, moving and erasing happen under one
  // lock, so two calls with the same handle cannot both receive the record.
  PresentationSpace ps;
  auto it = g_spaces.find(hps);
  if (it == g_spaces.end()) return ps;
  ps = std::move(it->second);
  g_spaces.erase(it);
  return ps;
}

PresentationSpace* FindPresentationSpace(HPS hps) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_spaces.find(hps);
  return it == g_spaces.end() ? nullptr : &it->second;
}

void UnbindPresentationSpace(HPS hps) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_spaces.erase(hps);
}

QColor ColorOfIndex(LONG index) {
  switch (index) {
    case CLR_WHITE: return QColor(255, 255, 255);
    case CLR_BLACK:
    case CLR_DEFAULT:
    case CLR_NEUTRAL: return QColor(0, 0, 0);
    case CLR_BACKGROUND:
    case SYSCLR_WINDOW: return QColor(255, 255, 255);
    case SYSCLR_MENU: return QColor(204, 204, 204);
    case CLR_BLUE: return QColor(0, 0, 255);
    case CLR_RED: return QColor(255, 0, 0);
    case CLR_PINK: return QColor(255, 0, 255);
    case CLR_GREEN: return QColor(0, 255, 0);
    case CLR_CYAN: return QColor(0, 255, 255);
    case CLR_YELLOW: return QColor(255, 255, 0);
    case CLR_DARKGRAY: return QColor(128, 128, 128);
    case CLR_DARKBLUE: return QColor(0, 0, 128);
    case CLR_DARKRED: return QColor(128, 0, 0);
    case CLR_DARKPINK: return QColor(128, 0, 128);
    case CLR_DARKGREEN: return QColor(0, 128, 0);
    case CLR_DARKCYAN: return QColor(0, 128, 128);
    case CLR_BROWN: return QColor(128, 128, 0);
    case CLR_PALEGRAY: return QColor(204, 204, 204);
  }
  // The cases above come first, so a number equal to an index constant is read as that index.
  // Other values above the table split into bytes: 0x336699 gives red 51, green 102, blue 153.
  if (index > CLR_PALEGRAY) return QColor((index >> 16) & 0xff, (index >> 8) & 0xff, index & 0xff);
  return QColor(0, 0, 0);
}

HBITMAP AddBitmap(QImage image) {
  std::lock_guard<std::mutex> hold(g_lock);
  HBITMAP hbm = g_nextBitmap++;
  g_bitmaps[hbm] = std::move(image);
  return hbm;
}

const QImage* FindBitmap(HBITMAP hbm) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_bitmaps.find(hbm);
  return it == g_bitmaps.end() ? nullptr : &it->second;
}

}  // namespace os2p::gpi

using namespace os2p::gpi;

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) {
  std::lock_guard<std::mutex> hold(g_lock);
  // erase returns how many entries went, 1 or 0, so deleting the same handle twice gives FALSE the
  // second time.
  return g_bitmaps.erase(hbm) ? TRUE : FALSE;
}
