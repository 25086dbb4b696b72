// The separations reader on any pixels: the bytes give a small picture's size, a range to read
// at, and its colours, repeated past their end (so that the rows repeat at the fuzzer's choice
// of period). A range found lies within the picture's shifts, and every map has the picture's
// size and only separations from the range it was read at.
#include <cstdlib>

#include "analysis/separations.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

namespace analysis = zelvane::analysis;

void checkMap(const analysis::SeparationMap& map, int width, int height,
              const analysis::SeparationRange& range) {
  if (map.width != width || map.height != height ||
      map.separations.size() != std::size_t(width) * height)
    std::abort();
  for (const std::uint16_t s : map.separations)
    if (s != 0 && (s < range.smallest || s > range.largest)) std::abort();
  long counted = 0;
  for (const long n : analysis::separationCounts(map)) counted += n;
  if (counted != long(width) * height) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Past this the pictures cost the fuzzer its time, not its search.
  if (size > 512) return 0;
  zelvane::tests::fuzz::Fields fields(data, size);
  const int width = fields.in(1, 96);
  const int height = fields.in(1, 3);
  const analysis::SeparationRange asked{fields.in(-2, 40), fields.in(-2, 80)};
  const int colours = fields.in(1, 256);
  const std::vector<std::uint8_t> bytes = fields.rest();
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  for (std::size_t i = 0; i < pixels.size() && !bytes.empty(); ++i)
    pixels[i] = 0x010101u * std::uint32_t(bytes[i % bytes.size()] % colours);

  if (const auto found = analysis::findSeparationRange(pixels, width, height)) {
    if (found->smallest < 2 || found->largest < found->smallest || found->largest >= width)
      std::abort();
    checkMap(analysis::readSeparations(pixels, width, height, *found), width, height, *found);
  }
  // Any range at all, sound or not, gives a map of the picture's size.
  checkMap(analysis::readSeparations(pixels, width, height, asked), width, height, asked);
  return 0;
}
