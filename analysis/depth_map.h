#pragma once
// A decoder for random-dot stereograms whose pixels repeat exactly: for each pixel, the
// horizontal shift d at which the pattern around it repeats, colour(x) == colour(x + d).
#include <cstdint>
#include <span>
#include <vector>

#include "base/image.h"

namespace zelvane::analysis {

// Shift values that are not a shift.
inline constexpr int kAmbiguous = 0;  // several shifts fit equally well (a flat stretch)
inline constexpr int kNoRepeat = -1;  // no shift fits, or the pixel cannot be judged

struct ShiftSearch {
  int minShift = 1;
  int maxShift = 1;
  // The fewest consecutive columns of a row that must all repeat at a shift before any of
  // them is said to repeat at it. Shorter stretches are taken for chance.
  int window = 12;
};

// From period - 10 (nearer) to period (the field).
ShiftSearch searchNear(int period);

struct DepthMap {
  int width = 0;
  int height = 0;
  // Per pixel, row after row: a shift, kAmbiguous or kNoRepeat; two bytes each, as an 8K
  // picture's map is large.
  std::vector<std::int16_t> shifts;

  int at(int x, int y) const { return shifts[std::size_t(y) * width + x]; }
};

// Pixel-exact: colours are compared for equality, nothing else. A pixel takes shift d when it
// lies in a stretch of at least search.window columns of its row that all repeat at d and
// within which some colour changes. When several shifts have such stretches through it, the
// one it lies deepest in (farthest from the stretch's nearer end) wins; a tie, or only flat
// stretches, is kAmbiguous.
// Columns from width - maxShift on have nothing to compare with and are kNoRepeat, and every
// shift is judged over the same columns so that a flat row ties.
DepthMap findShifts(std::span<const std::uint32_t> colours, int width, int height,
                    const ShiftSearch& search);
DepthMap findShifts(const base::RgbImage& image, const ShiftSearch& search);
// Compares palette indices, so entries that happen to share a colour stay apart.
DepthMap findShifts(const base::IndexedImage& image, const ShiftSearch& search);

enum class Depth : std::uint8_t { RepeatsAtP, RepeatsAtPMinus5, Other };

// Per pixel: the field's shift (period), the letters' (period - 5), or anything else.
std::vector<Depth> classify(const DepthMap& map, int period);

}  // namespace zelvane::analysis
