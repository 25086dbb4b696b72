#pragma once
// Finding a stereogram in a picture, whatever made it: the strip period, an integer
// enlargement, and the depth at which the letters were hidden.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/depth_map.h"
#include "base/image.h"

namespace zelvane::analysis {

// Columns of the picture that come in groups of `scale` equal columns, the first whole group
// starting at `firstColumn`: a picture enlarged by an integer, nearest-neighbour, maybe on
// borders (a screenshot of a window).
struct ColumnGroups {
  int scale = 1;
  int firstColumn = 0;
};
ColumnGroups findColumnGroups(std::span<const std::uint32_t> colours, int width, int height);

// The picture with each group of columns taken once.
std::vector<std::uint32_t> shrinkColumns(std::span<const std::uint32_t> colours, int width,
                                         int height, const ColumnGroups& groups, int& shrunkWidth);

// The smallest shift at which nearly as many pixels repeat as at the best one: the strip
// period. None when no shift stands out from chance.
std::optional<int> findPeriod(std::span<const std::uint32_t> colours, int width, int height);

struct HiddenPicture {
  ColumnGroups groups;
  int period = 0;       // in the picture's own pixels, before any enlargement
  int letterShift = 0;  // period - 5 or period + 5; 0 when nothing is hidden
  ShiftSearch search;
  // At the size of the picture given: each pixel of a group takes the group's shift; columns
  // left of the first group and right of the last whole one are kNoRepeat.
  DepthMap map;
};

struct Hints {
  std::optional<int> period;  // in the picture's own pixels; taken as given
};

// Empty when no period stands out.
std::optional<HiddenPicture> findHiddenPicture(std::span<const std::uint32_t> colours, int width,
                                               int height, const Hints& hints = {});

}  // namespace zelvane::analysis
