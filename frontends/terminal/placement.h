#pragma once
// Where the program's screen stands on a terminal larger than it: in the middle.
#include <optional>

#include "frontends/terminal/terminal_io.h"

namespace zelvane::frontends::terminal {

// The terminal's cell, 1-based, at which the screen's top left stands.
struct Placement {
  int column = 1;
  int row = 1;
  bool operator==(const Placement&) const = default;
};

// The 80-column text screen, rows of it shown; at the top left where the size is unknown.
Placement textPlacement(const std::optional<WindowSize>& size, int rows);

// A picture of width x height pixels, the whole cells it covers centred: one that fits with a
// row to spare below it (as a sixel picture must) keeps it.
Placement picturePlacement(int width, int height, const std::optional<WindowSize>& size);

}  // namespace zelvane::frontends::terminal
