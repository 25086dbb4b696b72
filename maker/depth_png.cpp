/*
 * Turns a whole map of 16-bit levels into a grey PNG through libpng, handing the encoded bytes to
 * the caller's sink as they come. Failures travel two ways: the sink's is kept in Writing and ends
 * the row loop, while libpng's own jumps back into writeDepthPng with its message. Either way the
 * libpng structures are freed before the return.
 */
#include "maker/depth_png.h"

#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

namespace zelvane::maker {
namespace {

struct Writing {
  const ByteSink* sink;
  base::Status status;
  std::string error;
};

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* writing = static_cast<Writing*>(png_get_io_ptr(png));
  // After the sink's first failure the remaining bytes are dropped, so that failure is the one
  // returned.
  if (writing->status) writing->status = (*writing->sink)({data, length});
}

// Given no flush function, libpng would use its default, which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

void onError(png_structp png, png_const_charp message) {
  static_cast<Writing*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

}  // namespace

base::Status writeDepthPng(int width, int height, std::span<const std::uint16_t> levels,
                           const ByteSink& sink) {
  if (width < 1 || height < 1 || levels.size() != std::size_t(width) * std::size_t(height))
    return base::failure("a depth map of no size");
  Writing writing{&sink, {}, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return base::failure("no memory for the depth map");
  }
  // Big-endian samples, as PNG stores them, made before libpng's jump can skip a destructor.
  std::vector<std::uint8_t> row(std::size_t(width) * 2);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return base::failure("the depth map: " + writing.error);
  }
  png_set_write_fn(png, &writing, writeBytes, flushNothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < height && writing.status; ++y) {
    const std::uint16_t* level = levels.data() + std::size_t(y) * std::size_t(width);
    for (int x = 0; x < width; ++x) {
      // High byte first: level 0x1234 is stored as 0x12, 0x34.
      row[std::size_t(x) * 2] = std::uint8_t(level[x] >> 8);
      row[std::size_t(x) * 2 + 1] = std::uint8_t(level[x]);
    }
    png_write_row(png, row.data());
  }
  if (writing.status) png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return writing.status;
}

}  // namespace zelvane::maker
