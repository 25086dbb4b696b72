// The PNG reader on any file: one line of reason or a picture no larger than the limits.
#include <cstdlib>

#include "files/png/png_read.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zelvane::tests::fuzz::InputFile file(data, size, ".png");
  const auto read = zelvane::files::png::readPng(file.path());
  if (read) {
    const zelvane::base::RgbImage& image = *read;
    const std::int64_t pixels = std::int64_t(image.width) * image.height;
    if (image.width < 1 || image.height < 1 || image.width > 16384 || image.height > 16384 ||
        pixels > zelvane::files::png::kMaxPngPixels || image.pixels.size() != std::size_t(pixels))
      std::abort();
  } else if (read.error().find('\n') != std::string::npos) {
    std::abort();
  }
  return 0;
}
