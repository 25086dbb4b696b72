#pragma once
// Reading back stereograms whose pixels no longer repeat exactly: scaled with filtering,
// compressed with loss (JPEG), or set inside a larger picture. Grey levels are compared by their
// correlation over small windows, and shifts are found to a fraction of a pixel.
//   greyOf              the picture as grey levels
//   findStripPeriod     the shift at which rows repeat best, and how wide a dot is
//   findRepeatingRegion the rectangle that repeats, when the stereogram is part of a picture
//   matchShifts         per pixel, the shift at which its window repeats best
//   findShiftLevels     the shifts that many pixels share: a field's, letters', depths'
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zelvane::analysis {

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> values;  // row after row

  const std::uint8_t* row(int y) const { return values.data() + std::size_t(y) * width; }
};

// 0xRRGGBB by luminance.
GreyPicture greyOf(std::span<const std::uint32_t> colours, int width, int height);

struct StripPeriod {
  double period = 0;    // in pixels, to a fraction of one
  double likeness = 0;  // the rows' correlation with themselves at the period, up to 1
  // How far apart two pixels lie before they stop looking alike: 1 for dots a pixel wide,
  // more for a picture scaled up or blurred.
  double dotWidth = 1;
};

// From shift 8 to half the width; none when no shift stands out from what rows of noise or
// of an ordinary picture give.
std::optional<StripPeriod> findStripPeriod(const GreyPicture& picture);

struct Region {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The rectangle in which rows repeat at shifts about the period, pixels and partners alike:
// the stereogram when it is part of a larger picture (a screenshot of a desktop). None when too
// little repeats to tell.
std::optional<Region> findRepeatingRegion(const GreyPicture& picture, const StripPeriod& period);

struct MatchedShifts {
  int width = 0;
  int height = 0;
  // Per pixel, row after row: the shift from it to the pixel to its right that it repeats at,
  // to a fraction of a pixel, or 0 where no shift fits (flat, no partner in the picture, or no
  // window that agrees well).
  std::vector<float> shifts;

  float at(int x, int y) const { return shifts[std::size_t(y) * width + x]; }
};

// Shifts from smallest to largest, windows of 2 * reach + 1 columns by three rows. Rows are read
// in bands on every core, each band's work held only while it runs.
MatchedShifts matchShifts(const GreyPicture& picture, int smallest, int largest, int reach);

struct ShiftLevel {
  double shift = 0;  // the level's middle, to a fraction of a pixel
  long pixels = 0;   // how many pixels lie within half a step of it
};

// The shifts that stand out in the matched pixels' histogram, most held first: at most a few,
// each holding at least a fiftieth of the pixels matched.
std::vector<ShiftLevel> findShiftLevels(const MatchedShifts& shifts);

}  // namespace zelvane::analysis
