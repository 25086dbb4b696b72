// The PNG reader on any file, its chunks' check sums mended: one line of reason or a picture
// no larger than the limits, and the row reader's rows in both forms to the last, or a reason.
#include <cstdlib>

#include "files/png/png_read.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

namespace png = zelvane::files::png;

void checkFailure(const std::string& error) {
  if (error.empty() || error.find('\n') != std::string::npos) std::abort();
}

template <class Value>
void readAllRows(const std::string& path, png::PngRowReader::Rows form) {
  png::PngRowReader reader;
  if (const zelvane::base::Status opened = reader.open(path, form); !opened)
    return checkFailure(opened.error());
  std::vector<Value> row(std::size_t(reader.width()));
  for (int y = 0; y < reader.height(); ++y)
    if (const zelvane::base::Status read = reader.readRow(row); !read)
      return checkFailure(read.error());
  // One row past the last is refused, never read.
  if (reader.readRow(row)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> mended = zelvane::tests::fuzz::withPngChecksumsMended(data, size);
  const zelvane::tests::fuzz::InputFile file(mended.data(), mended.size(), ".png");
  const auto read = png::readPng(file.path());
  if (read) {
    const zelvane::base::RgbImage& image = *read;
    const std::int64_t pixels = std::int64_t(image.width) * image.height;
    if (image.width < 1 || image.height < 1 || image.width > 16384 || image.height > 16384 ||
        pixels > png::kMaxPngPixels || image.pixels.size() != std::size_t(pixels))
      std::abort();
  } else {
    checkFailure(read.error());
  }
  readAllRows<std::uint16_t>(file.path(), png::PngRowReader::Rows::Grey16);
  readAllRows<std::uint32_t>(file.path(), png::PngRowReader::Rows::Rgb8);
  return 0;
}
