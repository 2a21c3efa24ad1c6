/*
 * Finds white areas and lines of dark text in a Picture by going through its pixels. WhiteArea
 * flood-fills the white pieces and gives the bounds of the largest; InkLines takes such a
 * rectangle and groups its rows by whether IsInk finds a dark pixel in them. Nothing is kept
 * between calls, and the pictures passed in are not changed.
 */
#include "picture_check.h"

#include <algorithm>

namespace kestro_xvfb {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The weights add up to 1000, so the result runs from 0 for black to 255 for white. Pure red gives
// 299 * 255 / 1000 = 76, which IsInk takes as ink; pure green gives 149, which it does not.
int Luminance(uint32_t pixel) {
  int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return (299 * r + 587 * g + 114 * b) / 1000;
}

}  // namespace

bool IsInk(uint32_t pixel) { return Luminance(pixel) < 128; }

ScreenRect WhiteArea(const Picture& p) {
  // The white of a list box is one piece, joined around and between its
  // lines of text; the other white of a window (pictures on buttons) is small.
  std::vector<int> piece(p.pixels.size(), -1);
  ScreenRect best;
  long bestSize = 0;
  std::vector<int> pending;
  for (int start = 0; start < static_cast<int>(p.pixels.size()); ++start) {
    // A pixel that has a piece number was reached by an earlier fill, so each piece is measured
    // once.
    if (piece[start] >= 0 || p.pixels[start] != kWhite) continue;
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    long size = 0;
    piece[start] = start;
    pending.assign(1, start);
    while (!pending.empty()) {
      int at = pending.back();
      pending.pop_back();
      int x = at % p.width, y = at / p.width;
      ++size;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      auto visit = [&](int nx, int ny) {
        if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) return;
        int n = ny * p.width + nx;
        if (piece[n] < 0 && p.pixels[n] == kWhite) {
          // Marked when pushed, not when popped: a pixel with several white neighbours would
          // otherwise enter pending, and size, more than once.
          piece[n] = start;
          pending.push_back(n);
        }
      };
      visit(x + 1, y), visit(x - 1, y), visit(x, y + 1), visit(x, y - 1);
    }
    if (size > bestSize) {
      bestSize = size;
      best = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
  }
  // The halving rounds down: in a picture 601 wide, a piece 300 wide still counts.
  if (best.width < p.width / 2 || best.height < 3) return {};
  return best;
}

// The area must lie inside the picture, since At checks no bounds. An empty area gives no lines.
std::vector<InkLine> InkLines(const Picture& p, const ScreenRect& area) {
  std::vector<InkLine> lines;
  bool inLine = false;
  for (int y = area.y; y < area.y + area.height; ++y) {
    int left = -1, right = -1;
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (IsInk(p.At(x, y))) {
        if (left < 0) left = x;
        right = x;
      }
    }
    if (left < 0) {
      inLine = false;
      continue;
    }
    if (!inLine) {
      // Stored at its first inked row, so text that touches the lower edge of the area is not
      // lost.
      lines.push_back({y, y, left, right});
      inLine = true;
    } else {
      InkLine& line = lines.back();
      line.bottom = y;
      line.left = std::min(line.left, left);
      line.right = std::max(line.right, right);
    }
  }
  return lines;
}

long CountOtherThan(const Picture& p, uint32_t colour) {
  return static_cast<long>(std::count_if(p.pixels.begin(), p.pixels.end(),
                                         [colour](uint32_t px) { return px != colour; }));
}

Picture Crop(const Picture& p, const ScreenRect& rect) {
  Picture out;
  // Both edges are clamped, not the size: x = -5 with width 20 keeps columns 0 to 14.
  int x0 = std::clamp(rect.x, 0, p.width), y0 = std::clamp(rect.y, 0, p.height);
  int x1 = std::clamp(rect.x + rect.width, 0, p.width);
  int y1 = std::clamp(rect.y + rect.height, 0, p.height);
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) out.pixels.push_back(p.At(x, y));
  }
  return out;
}

}  // namespace kestro_xvfb
