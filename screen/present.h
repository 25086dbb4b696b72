#pragma once
// How a mode's framebuffer is placed on a device's pixels: at 4:3, as a monitor of the time
// showed every mode, with an integer horizontal scale so each pixel keeps its exact colour.
#include <cstdint>
#include <span>

#include "pc/display.h"

namespace zelvane::platform {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// The destination of a framebuffer sourceW pixels wide in a window (or drawable) of
// windowW x windowH pixels, centred on black borders.
Rect presentRect(int windowW, int windowH, int sourceW);

// The window's first size is this many times 640 x 480: the largest scale that fits in about
// 85% of the display's usable area, and at least 1.
int initialScale(int usableW, int usableH);

// Expands colour numbers through the palette to 0xAARRGGBB; numbers beyond it show black.
void expandToArgb(std::span<const std::uint8_t> indexed, std::span<const Rgb> palette,
                  std::span<std::uint32_t> out);

}  // namespace zelvane::platform
