// Pictures pinned by digest: a seed and three letters must give the same picture on every
// machine and in every release, so a user's kept seeds keep their pictures. The PNG is pinned
// by the colours a viewer decodes, not its bytes, so the encoder is free to change.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <span>
#include <string>

#include "files/png/png_read.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::tests {
namespace {

// FNV-1a, 64 bits.
std::uint64_t digestOf(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::uint64_t digestOf(const base::RgbImage& image) {
  std::vector<std::uint8_t> bytes;
  const auto put = [&bytes](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(std::uint8_t(value >> shift));
  };
  put(std::uint32_t(image.width));
  put(std::uint32_t(image.height));
  for (const std::uint32_t colour : image.pixels) put(colour);
  return digestOf(bytes);
}

std::string hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
  return text;
}

struct PinnedPicture {
  const char* adapter;
  Adapter model;
  std::uint16_t seed;
  const char* letters;  // as typed in the three slots, blanks included
  int scale;            // of the PNG
  std::uint64_t framebuffer;
  std::uint64_t png;  // of the decoded size and colours
};

// Taken from pictures checked by hand: stripes at the period outside the letters, each letter
// at period - 5, marks and bands where they belong.
const PinnedPicture kPinned[] = {
    {"vga", Adapter::VGA, 4711, "MWB", 1, 0xf75f14d36ff29293, 0x86d30bab2d2753b4},
    {"vga", Adapter::VGA, 0, "W M", 1, 0x9d37801536ab74cc, 0x4283a8c5a4a0490d},
    {"vga", Adapter::VGA, 65535, "  W", 1, 0x4b41c3702e32bd47, 0x58372554f5863fd4},
    {"vga", Adapter::VGA, 1, "A  ", 2, 0xb5908466acdb9d4d, 0x212576591fc23213},
    {"vga", Adapter::VGA, 12, "   ", 1, 0xf6900dae6b3d4dc2, 0x9df44eefaf5ae81d},
    {"ega", Adapter::EGA, 31337, "HIX", 1, 0xd1ceef0406dd8fef, 0xd67ac9450a0c0b56},
    {"ega64", Adapter::EGA64, 2024, "WM ", 1, 0x54e8ad8a0cc70367, 0x875306b03292e217},
    {"egamono", Adapter::EGAMono, 65535, "A Z", 1, 0x6cb27bb08a0a4b9f, 0x2030f7e3f7ec1af6},
    {"cga", Adapter::CGA, 5, "QRS", 3, 0xa63aa8dfa19af7fa, 0x3b73b21b30105e7b},
    {"mcga", Adapter::MCGA, 77, " M ", 1, 0xfb768d05aae52847, 0xee4549bdc774ee54},
    {"herc", Adapter::Hercules, 99, "WMW", 1, 0xb1c199ccde06735d, 0xb06bfbc9b34717f8},
    {"herc", Adapter::Hercules, 0, " B ", 2, 0x620dce2fbe80149b, 0x2d3a983fd6474e90},
};

class PinnedPictures : public Machine {
 protected:
  TempFolder folder;
};

TEST_F(PinnedPictures, SeedLettersAndAdapterFixTheFramebufferAndThePngFile) {
  folder.write("zlvv1.dat", readBytes(ZELVANE_GLYPH_FILE));
  for (const PinnedPicture& c : kPinned) {
    SCOPED_TRACE(std::string(c.adapter) + " seed " + std::to_string(c.seed) + " \"" + c.letters +
                 "\" scale " + std::to_string(c.scale));
    const std::vector<std::uint8_t> pixels = pictureAtPrompt(c.model, c.letters, c.seed);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(hex(digestOf(pixels)), hex(c.framebuffer));

    const ToolRun run = runTool(ZELVANE_RENDER_EXE,
                                {"--adapter", c.adapter, "--seed", std::to_string(c.seed),
                                 "--scale", std::to_string(c.scale), "-o", "pinned.png", c.letters},
                                folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const base::RgbImage image = readPicture((folder.path() / "pinned.png").string());
    EXPECT_EQ(hex(digestOf(image)), hex(c.png));
  }
}

}  // namespace
}  // namespace zelvane::tests
