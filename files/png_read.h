#pragma once
// Reading PNG files of any kind, for the tools and tests that take pictures in.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "files/image.h"

namespace zelvane::platform {

// The largest picture the program makes, enlarged the most zelvane-render allows: 640 x 480
// at 8 x 8.
inline constexpr std::int64_t kMaxPngPixels = 640 * 8 * 480 * 8;

// What a picture read may measure; a file that states more is refused before anything is
// allocated for it.
struct PngLimits {
  int maxSide = 16384;
  std::int64_t maxPixels = kMaxPngPixels;
};

// Reads any PNG up to the limits, its colours flattened to RGB. Only a regular file is read.
// The reason on failure is one line: the path and what is wrong.
base::Result<RgbImage> readPng(const std::string& path, const PngLimits& limits = {});

// What a PNG says of itself: its pHYs chunk (all 0 without one) and its tEXt chunks.
struct PngInfo {
  std::uint32_t pixelsPerUnitX = 0;
  std::uint32_t pixelsPerUnitY = 0;
  bool unitIsMetre = false;
  std::vector<PngText> texts;
};
base::Result<PngInfo> readPngInfo(const std::string& path);

}  // namespace zelvane::platform
