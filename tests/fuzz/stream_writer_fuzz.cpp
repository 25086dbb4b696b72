// The streaming PNG writer on any picture, cut into any pieces at any level, read back by the
// reader: the same pixels, every time.
#include <algorithm>
#include <cstdlib>

#include "files/png/png_read.h"
#include "files/png/png_stream.h"
#include "tests/fuzz/fuzz_input.h"

namespace png = zelvane::files::png;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelvane::tests::fuzz::Fields fields(data, size);
  png::PngStreamHeader header;
  header.width = fields.in(1, 70);
  header.height = fields.in(1, 40);
  const int colours = fields.in(0, 256);  // 0: RGB
  header.colour = colours == 0 ? png::PngColour::Rgb : png::PngColour::Palette;
  // Braced initialisers run left to right, so the three bytes of an entry come off the input in a
  // fixed order.
  for (int i = 0; i < colours; ++i)
    header.palette.push_back({fields.byte(), fields.byte(), fields.byte()});
  header.bitDepth = colours == 0 ? 8 : png::paletteBitDepth(std::size_t(colours));
  const int level = fields.in(0, 12);

  const std::size_t rowBytes = png::pngRowBytes(header);
  std::vector<std::uint8_t> stored(rowBytes * std::size_t(header.height));
  // Worked out beside the packed rows and never from them, so a fault in packing shows as well as
  // one in writing or reading.
  std::vector<std::uint32_t> expected;
  for (int y = 0; y < header.height; ++y) {
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> pixels;
    for (int x = 0; x < header.width; ++x) {
      if (colours == 0) {
        pixels.push_back(fields.word() & 0xFFFFFF);
        expected.push_back(pixels.back());
      } else {
        // The remainder keeps the index inside the palette; this branch runs only with at least
        // one colour.
        indices.push_back(std::uint8_t(fields.byte() % colours));
        const zelvane::base::Rgb rgb = header.palette[indices.back()];
        // Packed as 0xRRGGBB: red 1, green 2 and blue 3 become 0x010203.
        expected.push_back(std::uint32_t(rgb.r) << 16 | std::uint32_t(rgb.g) << 8 | rgb.b);
      }
    }
    std::uint8_t* row = &stored[rowBytes * std::size_t(y)];
    if (colours == 0)
      png::packRgbRow(pixels, row);
    else
      png::packPaletteRow(indices, header.bitDepth, row);
  }

  std::vector<std::uint8_t> file;
  // Gathers the parts in the order the writer hands them over. The lambda refers to file, which
  // must therefore outlive the writer's last call.
  png::PngStreamWriter writer([&](std::span<const std::uint8_t> part) {
    file.insert(file.end(), part.begin(), part.end());
    return zelvane::base::Status();
  });
  if (!writer.begin(header) || !writer.beginFrame()) std::abort();
  // Each piece has at least one row, so the loop ends, and the last is cut to what is left: a
  // height of 10 with draws of 8 and 5 gives pieces of 8 and 2 rows.
  for (int top = 0; top < header.height;) {
    const int count = std::min(fields.in(1, 8), header.height - top);
    png::PngPiece piece;
    if (!png::deflatePiece(
            std::span(stored).subspan(std::size_t(top) * rowBytes, std::size_t(count) * rowBytes),
            level, piece) ||
        !writer.append(piece))
      std::abort();
    top += count;
  }
  if (!writer.endFrame() || !writer.finish()) std::abort();

  const zelvane::tests::fuzz::InputFile written(file.data(), file.size(), ".png");
  const zelvane::base::Result<zelvane::base::RgbImage> image = png::readPng(written.path());
  if (!image || image->width != header.width || image->height != header.height ||
      image->pixels != expected)
    std::abort();
  return 0;
}
