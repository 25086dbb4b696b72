/*
 * Centres the text screen or a picture by putting half of the spare cells before it; an odd cell
 * falls to the right or below, and what does not fit starts at cell 1.
 */
#include "frontends/terminal/placement.h"

#include <algorithm>

#include "pc/display.h"

namespace zelvane::frontends::terminal {

namespace {

// The cells that pixels of a picture cover, where count cells have total pixels.
int cellsCovered(int pixels, int count, int total) {
  // Rounds up, so a partly covered cell counts: 645 pixels where 100 columns have 1000 give 65.
  return int((long(pixels) * count + total - 1) / total);
}

}  // namespace

Placement textPlacement(const std::optional<WindowSize>& size, int rows) {
  if (!size) return {};
  return {1 + std::max(0, (size->columns - pc::TextScreen::kColumns) / 2),
          1 + std::max(0, (size->rows - rows) / 2)};
}

Placement picturePlacement(int width, int height, const std::optional<WindowSize>& size) {
  // Also keeps cellsCovered from dividing by zero.
  if (!size || size->widthPixels <= 0 || size->heightPixels <= 0) return {};
  const int columns = cellsCovered(width, size->columns, size->widthPixels);
  const int rows = cellsCovered(height, size->rows, size->heightPixels);
  return {1 + std::max(0, (size->columns - columns) / 2), 1 + std::max(0, (size->rows - rows) / 2)};
}

}  // namespace zelvane::frontends::terminal
