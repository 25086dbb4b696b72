#pragma once
// Indexed-colour PNG files of pictures.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/display.h"

namespace zelvane::platform {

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

// A tEXt chunk: a keyword of 1 to 79 Latin-1 characters and its Latin-1 text.
struct PngText {
  std::string keyword;
  std::string text;
};

// For a file on disk: a picture at its own pixels is stored, where compressing would save a
// fifth of its size for six times the time; scaled rows, mostly copies, are compressed.
inline constexpr int kPngLevelForFiles = -1;

struct PngOptions {
  int scale = 1;  // each pixel becomes scale x scale
  // The pixel's shape as a pHYs chunk, pixels per unit across and down; both 0 leave the
  // chunk out. The unit is a metre when unitIsMetre, else unknown (the ratio alone).
  std::uint32_t pixelsPerUnitX = 0;
  std::uint32_t pixelsPerUnitY = 0;
  bool unitIsMetre = false;
  std::vector<PngText> texts;
  // How hard to compress, 0 (stored) to 12, or kPngLevelForFiles.
  int level = kPngLevelForFiles;
};

// The image as a palette PNG: one bit a pixel when it shows two colours or one (the
// palette then holds just those), else the smallest bit depth that holds its palette. The
// filtered rows are made whole and compressed at once; a scaled row's copies are "same as
// above", so they cost a row's filter byte and almost nothing compressed.
// Empty on success, else the reason.
std::string encodePng(const IndexedPixels& image, const PngOptions& options,
                      std::vector<std::uint8_t>& out);
inline std::string encodePng(const IndexedImage& image, const PngOptions& options,
                             std::vector<std::uint8_t>& out) {
  return encodePng(pixelsOf(image), options, out);
}

// Writes through a temporary file in the same folder and a rename, so a failure never leaves
// a partial file. Empty on success, else the reason.
std::string writePng(const std::string& path, const IndexedPixels& image,
                     const PngOptions& options = {});
inline std::string writePng(const std::string& path, const IndexedImage& image,
                            const PngOptions& options = {}) {
  return writePng(path, pixelsOf(image), options);
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row
};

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
// Empty on success, else one line: the path and the reason.
std::string readPng(const std::string& path, RgbImage& image, const PngLimits& limits = {});

// What a PNG says of itself: its pHYs chunk (all 0 without one) and its tEXt chunks.
struct PngInfo {
  std::uint32_t pixelsPerUnitX = 0;
  std::uint32_t pixelsPerUnitY = 0;
  bool unitIsMetre = false;
  std::vector<PngText> texts;
};
// Empty on success, else the reason.
std::string readPngInfo(const std::string& path, PngInfo& info);

// The open graphics mode as an image.
IndexedImage framebufferImage();

}  // namespace zelvane::platform
