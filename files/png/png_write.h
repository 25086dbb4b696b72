#pragma once
// Writing indexed-colour PNG files of pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/result.h"

namespace zelvane::files::png {

// For a file on disk: a picture at its own pixels is stored, where compressing would save a
// fifth of its size for four times the time; scaled rows, mostly copies, are compressed by a
// stream of their own (files/scaled_rows.h) that writes each copy without searching it.
inline constexpr int kPngLevelForFiles = -1;

// The smallest palette depth that holds colours (1 to 256) colours.
int paletteBitDepth(std::size_t colours);

// Whether a picture may carry text: its keyword as PNG allows one, its text free of NULs.
bool validPngText(const base::PngText& text);

struct PngOptions {
  int scale = 1;  // each pixel becomes scale x scale
  // The pixel's shape as a pHYs chunk, pixels per unit across and down; both 0 leave the
  // chunk out. The unit is a metre when unitIsMetre, else unknown (the ratio alone).
  std::uint32_t pixelsPerUnitX = 0;
  std::uint32_t pixelsPerUnitY = 0;
  bool unitIsMetre = false;
  std::vector<base::PngText> texts;
  // How hard to compress, 0 (stored) to 12, or kPngLevelForFiles; a scaled picture not stored
  // always goes through the scaled rows' stream.
  int level = kPngLevelForFiles;
};

// The image as a palette PNG: one bit a pixel when it shows two colours or one (the
// palette then holds just those), else the smallest bit depth that holds its palette. The
// filtered rows are made whole and compressed at once; a scaled row's copies are "same as
// above", so they cost a row's filter byte and almost nothing compressed.
base::Status encodePng(const base::IndexedPixels& image, const PngOptions& options,
                       std::vector<std::uint8_t>& out);
inline base::Status encodePng(const base::IndexedImage& image, const PngOptions& options,
                              std::vector<std::uint8_t>& out) {
  return encodePng(base::pixelsOf(image), options, out);
}

// Writes through a temporary file in the same folder and a rename, so a failure never leaves
// a partial file.
base::Status writePng(const std::string& path, const base::IndexedPixels& image,
                      const PngOptions& options = {});
inline base::Status writePng(const std::string& path, const base::IndexedImage& image,
                             const PngOptions& options = {}) {
  return writePng(path, base::pixelsOf(image), options);
}

}  // namespace zelvane::files::png
