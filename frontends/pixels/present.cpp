#include "frontends/pixels/present.h"

#include <algorithm>
#include <array>

namespace zelvane::frontends::pixels {

namespace {

// The height of a 4:3 picture w pixels wide, rounded to the nearest line (halves up).
int heightAt43(int w) {
  return (w * 3 + 2) / 4;
}

}  // namespace

Placement placeScreen(int areaW, int areaH, int sourceW) {
  if (areaW <= 0 || areaH <= 0 || sourceW <= 0) return {};
  int scale = 1;
  while (sourceW * (scale + 1) <= areaW && heightAt43(sourceW * (scale + 1)) <= areaH) ++scale;
  const int w = sourceW * scale;
  const int h = heightAt43(w);
  const bool fits = w <= areaW && h <= areaH;
  // Overflowing one way, it starts at 0 that way, where scrolling starts.
  return {{std::max(0, (areaW - w) / 2), std::max(0, (areaH - h) / 2), w, h}, scale, fits};
}

Placement fillScreen(int areaW, int areaH, int sourceW) {
  Placement placement = placeScreen(areaW, areaH, sourceW);
  if (!placement.fits) return placement;
  const int w = std::min(areaW, areaH * 4 / 3);
  const int h = std::min(heightAt43(w), areaH);
  placement.rect = {(areaW - w) / 2, (areaH - h) / 2, w, h};
  placement.scale = w / sourceW;
  return placement;
}

Rect onePixelEach(int sourceW) {
  return {0, 0, sourceW, heightAt43(sourceW)};
}

int initialScale(int usableW, int usableH) {
  int scale = 1;
  while (640 * (scale + 1) * 100 <= usableW * 85 && 480 * (scale + 1) * 100 <= usableH * 85)
    ++scale;
  return scale;
}

}  // namespace zelvane::frontends::pixels
