// Reading a screenshot of the main window: where its list box is and which
// lines of text it shows. The list box is the window's one large white
// area; text is dark ink on it.
#pragma once

#include <vector>

#include "xdisplay.h"

namespace kestro_xvfb {

// One line of text: rows [top, bottom] and the ink's right edge, in
// coordinates of the picture.
struct InkLine {
  int top = 0, bottom = 0;
  int left = 0, right = 0;
};

bool IsInk(uint32_t pixel);
// The bounds of the largest piece of joined white pixels, when it is at
// least half as wide as the picture and 3 rows high; else width 0.
ScreenRect WhiteArea(const Picture& picture);
// The lines of ink inside area, top to bottom; rows without ink separate lines.
std::vector<InkLine> InkLines(const Picture& picture, const ScreenRect& area);
// Pixels of the picture that differ from colour.
long CountOtherThan(const Picture& picture, uint32_t colour);
// The part of a picture inside rect.
Picture Crop(const Picture& picture, const ScreenRect& rect);

}  // namespace kestro_xvfb
