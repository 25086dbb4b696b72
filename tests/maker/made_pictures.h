#pragma once
// Pictures made by the maker in memory from depth maps made in code, and read back as a viewer
// decodes them.
#include <cstdint>
#include <vector>

#include "base/image.h"
#include "maker/picture.h"

namespace zelvane::tests {

// A depth map as levels, 0 far to 65535 near.
struct DepthMap {
  int width = 0;
  int height = 0;
  std::vector<std::uint16_t> levels;
  void fill(int left, int top, int right, int bottom, std::uint16_t level) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) levels[std::size_t(y) * width + x] = level;
  }
};
DepthMap flatMap(int width, int height);

// Marks off, three threads, a fixed seed.
maker::PictureRequest request(int width, int height, std::uint64_t seed = 4711);

// The picture's file, made from the maps (a frame each).
std::vector<std::uint8_t> make(const maker::PictureRequest& r, const maker::Surface& surface,
                               const std::vector<DepthMap>& maps);

base::RgbImage decode(const std::vector<std::uint8_t>& bytes);

// The image as a JPEG file of the given quality, in grey (by the red channel) or in colour.
std::vector<std::uint8_t> jpegOf(const base::RgbImage& image, bool grey, int quality = 95);

}  // namespace zelvane::tests
