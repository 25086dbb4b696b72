/*
 * Makes PNG files in memory from depth maps, reads them back as pixels, and encodes pixels as
 * JPEG. A test builds its maps from flatMap, passes them with a request to make, and hands the
 * bytes to decode. A failure in make or decode is reported without stopping the test, so the
 * caller still gets a value, perhaps partial or empty.
 */
#include "tests/maker/made_pictures.h"

#include <gtest/gtest.h>

#include "files/png/png_read.h"
#include "tests/harness.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <cstdio>

namespace zelvane::tests {

DepthMap flatMap(int width, int height) {
  return {width, height, std::vector<std::uint16_t>(std::size_t(width) * height, 0)};
}

maker::PictureRequest request(int width, int height, std::uint64_t seed) {
  maker::PictureRequest r;
  r.width = width;
  r.height = height;
  r.seed = seed;
  r.marks = false;
  r.threads = 3;
  return r;
}

std::vector<std::uint8_t> make(const maker::PictureRequest& r, const maker::Surface& surface,
                               const std::vector<DepthMap>& maps) {
  std::vector<std::uint8_t> bytes;
  files::png::PngStreamWriter writer([&](std::span<const std::uint8_t> part) {
    bytes.insert(bytes.end(), part.begin(), part.end());
    return base::Status();
  });
  maker::PictureRequest frames = r;
  // The maps decide the number of frames, whatever r says: frame 0 is drawn from maps[0], frame 1
  // from maps[1]. Asking for a frame past the last makes at() throw.
  frames.frames = int(maps.size());
  const base::Status made = maker::makePicture(
      frames, surface,
      [&](int frame) -> base::Result<std::unique_ptr<maker::DepthRows>> {
        const DepthMap& map = maps.at(std::size_t(frame));
        return std::unique_ptr<maker::DepthRows>(
            std::make_unique<maker::HeldDepth>(map.width, map.height, map.levels));
      },
      writer);
  EXPECT_TRUE(made) << made.error();
  return bytes;
}

base::RgbImage decode(const std::vector<std::uint8_t>& bytes) {
  // The reader takes a path, so the bytes pass through a file. The folder also changes the working
  // directory until this returns.
  const TempFolder folder;
  folder.write("picture.png", bytes);
  base::Result<base::RgbImage> image =
      files::png::readPng((folder.path() / "picture.png").string());
  EXPECT_TRUE(image) << image.error();
  return image ? *image : base::RgbImage{};
}

std::vector<std::uint8_t> jpegOf(const base::RgbImage& image, bool grey, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // Must be set before jpeg_create_compress, which reports its own errors through it. The standard
  // handler ends the process on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // Needs in_color_space set first, and sets a quality of its own, so jpeg_set_quality has to come
  // after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(std::size_t(image.width) * (grey ? 1 : 3));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t pixel = image.pixels[std::size_t(y) * image.width + x];
      if (grey) {
        row[std::size_t(x)] = JSAMPLE(pixel >> 16);
      } else {
        // Each cast keeps the low eight bits: 0x123456 gives 0x12, 0x34 and 0x56.
        row[std::size_t(x) * 3] = JSAMPLE(pixel >> 16);
        row[std::size_t(x) * 3 + 1] = JSAMPLE(pixel >> 8);
        row[std::size_t(x) * 3 + 2] = JSAMPLE(pixel);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The library allocated the buffer, and its pointer and size are final only after
  // jpeg_finish_compress. jpeg_destroy_compress does not release it, so it is copied and then
  // freed here.
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

}  // namespace zelvane::tests
