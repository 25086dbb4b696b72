// Pictures pinned by digest: a seed and three letters must give the same picture on every
// machine and in every release, so a user's kept seeds keep their pictures.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <span>
#include <string>

#include "app/main_loop.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::testing {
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
  std::uint64_t png;
};

// Taken from pictures checked by hand: stripes at the period outside the letters, each letter
// at period - 5, marks and bands where they belong.
const PinnedPicture kPinned[] = {
    {"vga", Adapter::VGA, 4711, "MWB", 1, 0xf75f14d36ff29293, 0x5fd2c81c49ae1dff},
    {"vga", Adapter::VGA, 0, "W M", 1, 0x9d37801536ab74cc, 0xe54381646de541a6},
    {"vga", Adapter::VGA, 65535, "  W", 1, 0x4b41c3702e32bd47, 0x888b25be982c89b9},
    {"vga", Adapter::VGA, 1, "A  ", 2, 0xb5908466acdb9d4d, 0x1cbf34dea177a959},
    {"vga", Adapter::VGA, 12, "   ", 1, 0xf6900dae6b3d4dc2, 0x593d4c6c96d06253},
    {"ega", Adapter::EGA, 31337, "HIX", 1, 0xd1ceef0406dd8fef, 0xafbe9558518c9192},
    {"ega64", Adapter::EGA64, 2024, "WM ", 1, 0x54e8ad8a0cc70367, 0xc701f6a41d1ba8d3},
    {"egamono", Adapter::EGAMono, 65535, "A Z", 1, 0x6cb27bb08a0a4b9f, 0x38210376138e7044},
    {"cga", Adapter::CGA, 5, "QRS", 3, 0xa63aa8dfa19af7fa, 0xa4b8e23bc938193a},
    {"mcga", Adapter::MCGA, 77, " M ", 1, 0xfb768d05aae52847, 0x4e5995914a2804d3},
    {"herc", Adapter::Hercules, 99, "WMW", 1, 0xb1c199ccde06735d, 0x2f95836565118144},
    {"herc", Adapter::Hercules, 0, " B ", 2, 0x620dce2fbe80149b, 0xfb54084feedb876c},
};

class PinnedPictures : public Machine {
 protected:
  // The framebuffer at the done prompt, the program driven by its keys as a user would.
  std::vector<std::uint8_t> pictureAtPrompt(const PinnedPicture& c) {
    platform::resetDisplay();
    resetRecords();
    frontEnd = platform::HeadlessFrontEnd(c.model);
    clockSeconds = c.seed;
    frontEnd.typeEach(std::string("q") + c.letters);
    frontEnd.type({'\r'});
    std::vector<std::uint8_t> pixels;
    frontEnd.onWait = [&pixels] {
      if (display().graphics.open && pixels.empty()) pixels = display().graphics.pixels;
    };
    runProgram(runMainLoop);
    frontEnd.onWait = nullptr;
    return pixels;
  }

  TempFolder folder;
};

TEST_F(PinnedPictures, SeedLettersAndAdapterFixTheFramebufferAndThePngFile) {
  folder.write("zlvv1.dat", readBytes(ZELVANE_GLYPH_FILE));
  for (const PinnedPicture& c : kPinned) {
    SCOPED_TRACE(std::string(c.adapter) + " seed " + std::to_string(c.seed) + " \"" + c.letters +
                 "\" scale " + std::to_string(c.scale));
    const std::vector<std::uint8_t> pixels = pictureAtPrompt(c);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(hex(digestOf(pixels)), hex(c.framebuffer));

    const ToolRun run = runTool(ZELVANE_RENDER_EXE,
                                {"--adapter", c.adapter, "--seed", std::to_string(c.seed),
                                 "--scale", std::to_string(c.scale), "-o", "pinned.png", c.letters},
                                folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(hex(digestOf(readBytes(folder.path() / "pinned.png"))), hex(c.png));
  }
}

}  // namespace
}  // namespace zelvane::testing
