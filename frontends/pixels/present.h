#pragma once
// How a mode's framebuffer is placed on a device's pixels: at 4:3, as a monitor of the time
// showed every mode, with a whole horizontal scale so each pixel keeps its exact colour and
// a stereogram's strips repeat exactly.
#include <cstdint>
#include <span>

#include "pc/display.h"

namespace zelvane::frontends::pixels {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// Where a screen sourceW pixels wide lands in an area of areaW x areaH device pixels. Every
// source column covers the same whole number of device columns (`scale`): a stereogram's strips
// repeat exactly only then. Rows may stretch by any amount, to the mode's 4:3 (to the nearest
// line). The largest such picture that fits, centred on black; where even one pixel each does
// not fit, one pixel each, larger than the area (fits false), at 0 in the direction it
// overflows: the front end lets it scroll or pan rather than shrink it.
struct Placement {
  Rect rect;
  int scale = 0;
  bool fits = false;
  bool operator==(const Placement&) const = default;
};
Placement placeScreen(int areaW, int areaH, int sourceW);

// For a text screen where device pixels are too fine to see one by one (a phone): the largest
// 4:3 rectangle that fits, each source column on `scale` or `scale` + 1 device columns, never
// fewer than one, so no column of a glyph is lost; otherwise as placeScreen.
Placement fillScreen(int areaW, int areaH, int sourceW);

// The smallest area that holds a screen sourceW pixels wide at one pixel each.
Rect onePixelEach(int sourceW);

// The window's first size is this many times 640 x 480: the largest scale that fits in about
// 85% of the display's usable area, and at least 1.
int initialScale(int usableW, int usableH);

}  // namespace zelvane::frontends::pixels
