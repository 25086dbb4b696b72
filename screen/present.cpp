#include "screen/present.h"

#include <algorithm>
#include <array>

namespace zelvane::platform {

namespace {

// The height of a 4:3 picture w pixels wide, rounded to the nearest line (halves up).
int heightAt43(int w) {
  return (w * 3 + 2) / 4;
}

}  // namespace

Rect presentRect(int windowW, int windowH, int sourceW) {
  if (windowW <= 0 || windowH <= 0 || sourceW <= 0) return {};
  int w = 0;
  for (int scale = 1; sourceW * scale <= windowW && heightAt43(sourceW * scale) <= windowH; ++scale)
    w = sourceW * scale;
  if (w == 0) {
    // The window is smaller than the mode: the largest 4:3 rectangle, no longer an integer
    // scale, still nearest-neighbour.
    w = std::min(windowW, windowH * 4 / 3);
  }
  const int h = std::min(heightAt43(w), windowH);
  return {(windowW - w) / 2, (windowH - h) / 2, w, h};
}

int initialScale(int usableW, int usableH) {
  int scale = 1;
  while (640 * (scale + 1) * 100 <= usableW * 85 && 480 * (scale + 1) * 100 <= usableH * 85)
    ++scale;
  return scale;
}

void expandToArgb(std::span<const std::uint8_t> indexed, std::span<const Rgb> palette,
                  std::span<std::uint32_t> out) {
  std::array<std::uint32_t, 256> table;
  table.fill(0xFF000000u);
  for (std::size_t i = 0; i < palette.size() && i < table.size(); ++i)
    table[i] = 0xFF000000u | std::uint32_t(palette[i].r) << 16 | std::uint32_t(palette[i].g) << 8 |
               palette[i].b;
  const std::size_t count = std::min(indexed.size(), out.size());
  for (std::size_t i = 0; i < count; ++i) out[i] = table[indexed[i]];
}

}  // namespace zelvane::platform
