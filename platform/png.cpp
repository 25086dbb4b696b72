/*
 * Decodes a PNG file through libpng's simplified interface and packs each pixel into one integer.
 * The caller's image is not touched until decoding has succeeded.
 */
#include "platform/png.h"

#include <png.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelvane::platform {

std::string readPng(const std::string& path, RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    std::string error = png.message;
    png_image_free(&png);
    return path + ": " + error;
  }
  // Set between the two read calls: PNG_IMAGE_SIZE depends on it, and the second call converts to
  // it.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
    std::string error = png.message;
    png_image_free(&png);
    return path + ": " + error;
  }
  image.width = int(png.width);
  image.height = int(png.height);
  image.pixels.resize(std::size_t(image.width) * image.height);
  // Three bytes make one pixel: 0x12, 0x34, 0x56 become 0x123456.
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] =
        std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  png_image_free(&png);
  return "";
}

}  // namespace zelvane::platform
