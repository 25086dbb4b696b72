#pragma once
// Pictures in memory as the file code takes them: palette indices and their colours.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zelvane::base {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // palette indices, row after row
  std::vector<Rgb> palette;
};

// Pixels to encode, held elsewhere: an image's, or the framebuffer's as it stands.
struct IndexedPixels {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> pixels;  // palette indices, row after row
  std::span<const Rgb> palette;
};

inline IndexedPixels pixelsOf(const IndexedImage& image) {
  return {image.width, image.height, image.pixels, image.palette};
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row
};

// A note a picture carries, as a PNG tEXt chunk: a keyword of 1 to 79 Latin-1 characters and
// its Latin-1 text.
struct PngText {
  std::string keyword;
  std::string text;
};

}  // namespace zelvane::base
