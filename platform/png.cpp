#include "platform/png.h"

#include "platform/atomic_file.h"

#include <png.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelvane::platform {

std::string writePng(const std::string& path, const IndexedImage& image, int scale) {
  if (scale < 1 || image.width < 1 || image.height < 1 || image.palette.empty() ||
      image.palette.size() > 256 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
    return "not a valid picture";

  const int width = image.width * scale;
  const int height = image.height * scale;
  std::vector<std::uint8_t> scaled(std::size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      scaled[std::size_t(y) * width + x] =
          image.pixels[std::size_t(y / scale) * image.width + x / scale];
  std::vector<std::uint8_t> colourMap;
  for (const Rgb& c : image.palette) colourMap.insert(colourMap.end(), {c.r, c.g, c.b});

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(width);
  png.height = png_uint_32(height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = png_uint_32(image.palette.size());
  // Random dots barely compress; the slow setting costs milliseconds for a few per cent.
  png.flags = PNG_IMAGE_FLAG_FAST;

  png_alloc_size_t size = 0;
  if (png_image_write_get_memory_size(png, size, 0, scaled.data(), width, colourMap.data()) == 0) {
    std::string error = png.message;
    png_image_free(&png);
    return "cannot write " + path + ": " + error;
  }
  std::vector<std::uint8_t> encoded(size);
  const bool written = png_image_write_to_memory(&png, encoded.data(), &size, 0, scaled.data(),
                                                 width, colourMap.data()) != 0;
  std::string error = written ? "" : std::string(png.message);
  png_image_free(&png);
  if (!written) return "cannot write " + path + ": " + error;
  encoded.resize(size);
  if (!writeFileAtomically(path, encoded, error)) return error;
  return "";
}

std::string readPng(const std::string& path, RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    std::string error = png.message;
    png_image_free(&png);
    return path + ": " + error;
  }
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
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] =
        std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  png_image_free(&png);
  return "";
}

IndexedImage framebufferImage() {
  const GraphicsState& g = display().graphics;
  IndexedImage image;
  if (!g.open) return image;
  image.width = g.width;
  image.height = g.height;
  image.pixels = g.pixels;
  auto palette = modePalette(g.adapter);
  image.palette.assign(palette.begin(), palette.end());
  return image;
}

}  // namespace zelvane::platform
