#include "analysis/depth_map.h"

#include <algorithm>
#include <cstdint>

#include "analysis/stretches.h"
#include "program/stereo/geometry.h"

namespace zelvane::analysis {

ShiftSearch searchNear(int period) {
  return {std::max(1, period - 2 * kLetterShift), std::max(1, period)};
}

DepthMap findShifts(std::span<const std::uint32_t> colours, int width, int height,
                    const ShiftSearch& search) {
  DepthMap map;
  map.width = std::max(width, 0);
  map.height = std::max(height, 0);
  map.shifts.assign(std::size_t(map.width) * map.height, kNoRepeat);
  if (colours.size() < map.shifts.size() || search.minShift < 1 ||
      search.maxShift < search.minShift || search.maxShift > INT16_MAX)
    return map;
  const int window = std::max(search.window, 1);
  // The same columns for every shift: otherwise a flat row would favour the smallest shift,
  // whose matches run furthest right.
  const int columns = map.width - search.maxShift;
  if (columns < 1) return map;

  // A flat stretch repeats at every shift and says nothing; a stretch counts only when a
  // colour changes inside it, and so repeats d columns on.
  std::vector<int> changesBefore(columns);
  std::vector<int> bestDepth(columns);
  std::vector<int> bestShift(columns);
  std::vector<bool> fits(columns);
  std::vector<bool> tied(columns);
  for (int y = 0; y < map.height; ++y) {
    const std::uint32_t* row = colours.data() + std::size_t(y) * map.width;
    changesBefore[0] = 0;
    for (int x = 1; x < columns; ++x)
      changesBefore[x] = changesBefore[x - 1] + (row[x] != row[x - 1]);
    std::fill(bestDepth.begin(), bestDepth.end(), -1);
    std::fill(fits.begin(), fits.end(), false);
    std::fill(tied.begin(), tied.end(), false);
    for (int d = search.minShift; d <= search.maxShift; ++d) {
      forEachRepeat(row, columns, d, window, [&](int start, int end) {
        const bool flat = changesBefore[end - 1] == changesBefore[start];
        for (int i = start; i < end; ++i) {
          fits[i] = true;
          if (flat) continue;
          // Where two stretches overlap, at a region's edge, each has run on by chance into
          // the other's region; the one the pixel lies deeper in is the likelier. The ends of
          // the compared columns cut a stretch short without a mismatch, so do not count.
          const int fromStart = start == 0 ? columns : i - start;
          const int fromEnd = end == columns ? columns : end - 1 - i;
          const int depth = std::min(fromStart, fromEnd);
          if (depth > bestDepth[i]) {
            bestDepth[i] = depth;
            bestShift[i] = d;
            tied[i] = false;
          } else if (depth == bestDepth[i]) {
            tied[i] = true;
          }
        }
      });
    }
    std::int16_t* out = map.shifts.data() + std::size_t(y) * map.width;
    for (int x = 0; x < columns; ++x)
      out[x] = std::int16_t(!fits[x]                        ? kNoRepeat
                            : (tied[x] || bestDepth[x] < 0) ? kAmbiguous
                                                            : bestShift[x]);
  }
  return map;
}

DepthMap findShifts(const base::RgbImage& image, const ShiftSearch& search) {
  return findShifts(image.pixels, image.width, image.height, search);
}

DepthMap findShifts(const base::IndexedImage& image, const ShiftSearch& search) {
  const std::vector<std::uint32_t> indices(image.pixels.begin(), image.pixels.end());
  return findShifts(indices, image.width, image.height, search);
}

std::vector<Depth> classify(const DepthMap& map, int period) {
  std::vector<Depth> depths(map.shifts.size(), Depth::Other);
  for (std::size_t i = 0; i < depths.size(); ++i) {
    if (map.shifts[i] == period) depths[i] = Depth::RepeatsAtP;
    if (map.shifts[i] == period - kLetterShift) depths[i] = Depth::RepeatsAtPMinus5;
  }
  return depths;
}

}  // namespace zelvane::analysis
