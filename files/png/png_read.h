#pragma once
// Reading PNG files of any kind, for the tools and tests that take pictures in.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/result.h"

namespace zelvane::files::png {

// The largest picture the program makes, enlarged the most zelvane-render allows: 640 x 480
// at 8 x 8.
inline constexpr std::int64_t kMaxPngPixels = 640 * 8 * 480 * 8;

// What a picture read may measure; a file that states more is refused before anything is
// allocated for it.
struct PngLimits {
  int maxSide = 16384;
  std::int64_t maxPixels = kMaxPngPixels;
};

// Reads any PNG up to the limits, its colours flattened to RGB as PngRowReader's Rgb8 rows
// are. Only a regular file is read.
// The reason on failure is one line: the path and what is wrong.
base::Result<base::RgbImage> readPng(const std::string& path, const PngLimits& limits = {});

// What a PNG says of itself: its pHYs chunk (all 0 without one) and its tEXt chunks.
struct PngInfo {
  std::uint32_t pixelsPerUnitX = 0;
  std::uint32_t pixelsPerUnitY = 0;
  bool unitIsMetre = false;
  std::vector<base::PngText> texts;
};
base::Result<PngInfo> readPngInfo(const std::string& path);

// A PNG read a row at a time from the top, so that a picture of any height costs the memory of
// a few rows: the maker's depth maps and textures. Open reads the header alone. An interlaced
// file is read whole at the first row, and only while it needs at most kMostHeldBytes for that
// (8192 x 8192 of 8-bit grey, 4096 x 4096 of colour). Only a regular file is read. Once
// the last row is made, at most a few kilobytes more of the file are read: whatever the pixel
// stream holds past the picture is never inflated.
class PngRowReader {
 public:
  enum class Rows { Grey16, Rgb8 };
  static constexpr std::int64_t kMostHeldBytes = std::int64_t(64) << 20;

  PngRowReader();
  PngRowReader(const PngRowReader&) = delete;
  PngRowReader& operator=(const PngRowReader&) = delete;
  ~PngRowReader();

  // Opens path and reads its header; the size stated is checked against limits before
  // anything is allocated for it. Rows gives the form each row is read in: Grey16 makes
  // colour grey by its luminance, Rgb8 shows grey as grey; what is transparent is
  // composed on black, or on white when told. A failure is one line: the path and the reason.
  base::Status open(const std::string& path, Rows rows, const PngLimits& limits = {},
                    bool onWhite = false);
  int width() const;
  int height() const;
  // The next row, width() values: grey 0 to 65535, or 0xRRGGBB. A failure is one line: the
  // path and the reason.
  base::Status readRow(std::span<std::uint16_t> grey);
  base::Status readRow(std::span<std::uint32_t> rgb);

  struct State;  // reached by libpng's callbacks too

 private:
  base::Status nextRow();
  base::Status readWhole();
  std::unique_ptr<State> state_;
};

}  // namespace zelvane::files::png
