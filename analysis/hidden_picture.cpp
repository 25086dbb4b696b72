#include "analysis/hidden_picture.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "program/stereo/geometry.h"

namespace zelvane::analysis {

namespace {

const std::uint32_t* rowOf(std::span<const std::uint32_t> colours, int width, int y) {
  return colours.data() + std::size_t(y) * width;
}

}  // namespace

ColumnGroups findColumnGroups(std::span<const std::uint32_t> colours, int width, int height) {
  if (width < 2 || height < 1 || colours.size() < std::size_t(width) * height) return {};
  // A column that differs from the next one in some row ends a group.
  std::vector<bool> ends(width - 1, false);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = rowOf(colours, width, y);
    for (int x = 0; x + 1 < width; ++x)
      if (row[x] != row[x + 1]) ends[x] = true;
  }
  int firstEnd = -1;
  int previousEnd = -1;
  int scale = 0;
  for (int x = 0; x + 1 < width; ++x) {
    if (!ends[x]) continue;
    if (firstEnd < 0) firstEnd = x;
    // Equal neighbours in a blank stretch (a border, the dot-free columns) join groups
    // into longer runs, but every run is still a whole number of groups.
    if (previousEnd >= 0) scale = std::gcd(scale, x - previousEnd);
    previousEnd = x;
  }
  if (scale < 1) return {};
  return {scale, (firstEnd + 1) % scale};
}

std::vector<std::uint32_t> shrinkColumns(std::span<const std::uint32_t> colours, int width,
                                         int height, const ColumnGroups& groups, int& shrunkWidth) {
  const int scale = std::max(groups.scale, 1);
  // A group cut short at either side is a column of the picture too.
  const int lead = groups.firstColumn > 0 ? 1 : 0;
  shrunkWidth = lead + (width - groups.firstColumn + scale - 1) / scale;
  std::vector<std::uint32_t> shrunk(std::size_t(shrunkWidth) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = rowOf(colours, width, y);
    std::uint32_t* out = shrunk.data() + std::size_t(y) * shrunkWidth;
    for (int j = 0; j < shrunkWidth; ++j)
      out[j] = row[std::max(groups.firstColumn + (j - lead) * scale, 0)];
  }
  return shrunk;
}

std::optional<int> findPeriod(std::span<const std::uint32_t> colours, int width, int height) {
  const int minShift = 11;
  const int maxShift = width / 2;
  if (maxShift < minShift || height < 1) return std::nullopt;
  // Only where a colour changes does a repeat say anything: blank borders and bands repeat
  // at every shift. Two random colours agree at a change and its left neighbour a quarter
  // of the time; the field at its period nearly always.
  // A wide picture of noise changes colour at nearly every pixel and is judged at every shift
  // up to half its width: fewer rows keep the work that of a screen's worth, still thousands of
  // changes a shift.
  constexpr double kWork = 4e8;
  const double rowsAffordable = kWork / (double(width) * double(maxShift - minShift + 1));
  const int rows = std::clamp(int(rowsAffordable), 1, std::min(height, 480));
  const int rowStep = std::max(1, height / rows);
  std::vector<long> agree(maxShift + 1, 0);
  std::vector<long> judged(maxShift + 1, 0);
  for (int y = 0; y < height; y += rowStep) {
    const std::uint32_t* row = rowOf(colours, width, y);
    for (int x = 1; x + minShift < width; ++x) {
      if (row[x] == row[x - 1]) continue;
      const int last = std::min(maxShift, width - 1 - x);
      for (int d = minShift; d <= last; ++d) {
        ++judged[d];
        agree[d] += row[x] == row[x + d] && row[x - 1] == row[x + d - 1];
      }
    }
  }
  std::vector<double> share(maxShift + 1, 0.0);
  double best = 0.0;
  for (int d = minShift; d <= maxShift; ++d) {
    // Too few changes in reach of a shift to judge it: the far end of a narrow picture.
    if (judged[d] < 200) continue;
    share[d] = double(agree[d]) / double(judged[d]);
    best = std::max(best, share[d]);
  }
  if (best < 0.5) return std::nullopt;
  // Multiples of the period repeat about as well as the period itself.
  for (int d = minShift; d <= maxShift; ++d)
    if (share[d] >= 0.8 * best) return d;
  return std::nullopt;
}

std::optional<HiddenPicture> findHiddenPicture(std::span<const std::uint32_t> colours, int width,
                                               int height, const Hints& hints) {
  if (width < 1 || height < 1 || colours.size() < std::size_t(width) * height) return std::nullopt;
  HiddenPicture found;
  found.groups = findColumnGroups(colours, width, height);
  // A picture that is not enlarged is its own shrunk picture; a copy would cost its size again.
  const bool enlarged = found.groups.scale > 1 || found.groups.firstColumn > 0;
  int shrunkWidth = width;
  std::vector<std::uint32_t> shrunkColours;
  if (enlarged) shrunkColours = shrinkColumns(colours, width, height, found.groups, shrunkWidth);
  const std::span<const std::uint32_t> shrunk =
      enlarged ? std::span<const std::uint32_t>(shrunkColours) : colours;
  if (hints.period) {
    found.period = *hints.period;
  } else if (const auto period = findPeriod(shrunk, shrunkWidth, height)) {
    found.period = *period;
  } else {
    return std::nullopt;
  }
  if (found.period < 1 || found.period + 2 * kLetterShift >= shrunkWidth) return std::nullopt;

  // Both depths at once tell which one holds the letters; the other finds only what chance
  // makes.
  const ShiftSearch both = {std::max(1, found.period - 2 * kLetterShift),
                            found.period + 2 * kLetterShift};
  long nearer = 0;
  long farther = 0;
  {
    const DepthMap bothMap = findShifts(shrunk, shrunkWidth, height, both);
    for (const int shift : bothMap.shifts) {
      nearer += shift == found.period - kLetterShift;
      farther += shift == found.period + kLetterShift;
    }
  }
  const long enough = std::max(50L, long(shrunkWidth) * height / 1000);
  if (nearer >= enough && nearer > 2 * farther) found.letterShift = found.period - kLetterShift;
  if (farther >= enough && farther > 2 * nearer) found.letterShift = found.period + kLetterShift;
  // The map from the letters' side alone: a shift searched is a column lost at the right,
  // and a chance stretch more.
  found.search = found.letterShift > found.period
                     ? ShiftSearch{found.period, found.period + 2 * kLetterShift}
                     : searchNear(found.period);
  DepthMap shrunkMap = findShifts(shrunk, shrunkWidth, height, found.search);
  if (!enlarged) {
    found.map = std::move(shrunkMap);
    return found;
  }

  found.map.width = width;
  found.map.height = height;
  found.map.shifts.assign(std::size_t(width) * height, kNoRepeat);
  const int scale = found.groups.scale;
  const int lead = found.groups.firstColumn > 0 ? 1 : 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int j = lead + (x - found.groups.firstColumn + scale) / scale - 1;
      if (j >= 0 && j < shrunkWidth)
        found.map.shifts[std::size_t(y) * width + x] = shrunkMap.at(j, y);
    }
  return found;
}

}  // namespace zelvane::analysis
