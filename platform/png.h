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

// Writes through a temporary file in the same folder and a rename, so a failure never leaves
// a partial file. Each pixel becomes scale x scale. Empty on success, else the reason.
std::string writePng(const std::string& path, const IndexedImage& image, int scale = 1);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row
};

// Reads any PNG, its colours flattened to RGB. Empty on success, else the reason.
std::string readPng(const std::string& path, RgbImage& image);

// The open graphics mode as an image.
IndexedImage framebufferImage();

}  // namespace zelvane::platform
