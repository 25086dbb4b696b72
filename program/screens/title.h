#pragma once
#include <cstdint>

namespace zelvane {

// The title: a shaded panel, the name on three bands, a key prompt. Leaves white on black and
// the normal cursor for every later screen. Returns after one key, ESC included.
void showTitleScreen();
// Fills the rectangle (1-based, bounds included) with shades that brighten downwards, column
// by column, in white on the current background. At most 9 rows.
void drawShadedPanel(std::int16_t firstColumn, std::int16_t firstRow, std::int16_t lastColumn,
                     std::int16_t lastRow);
// Names the program and its version and ends the process with status 1.
[[noreturn]] void showExitScreen();

}  // namespace zelvane
