// The picture encoders, checked by decoding what they send back to pixels: libpng for kitty,
// libsixel's decoder for sixel.
#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/sixel_picture.h"
#include "tests/frontends/terminal/picture_decoding.h"

namespace zelvane::frontends::terminal {
namespace {

using tests::DecodedPicture;
using tests::decodeKitty;
using tests::decodeSixel;

// One test case: colour gives the palette index at x, y. The name also becomes part of the gtest
// name, so it must be unique and made of letters, digits or underscores.
struct Picture {
  const char* name;
  int width;
  int height;
  std::function<std::uint8_t(int x, int y)> colour;
};

// Found by gtest through the argument's namespace; failures then show the name instead of the raw
// bytes of the struct.
void PrintTo(const Picture& value, std::ostream* out) {
  *out << value.name;
}

// Pixels are added row by row, so x, y lands at y * width + x, the order expectSamePixels counts
// back from.
base::IndexedImage make(const Picture& picture) {
  base::IndexedImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.palette.assign(pc::modePalette(pc::Adapter::VGA).begin(),
                       modePalette(pc::Adapter::VGA).end());
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) image.pixels.push_back(picture.colour(x, y));
  return image;
}

// The table is filled on the first call from a fixed seed, so each run and both encoders see the
// same noise. It is 640 wide and 480 high: larger coordinates would read the wrong pixel or past
// its end.
std::uint8_t randomColour(int x, int y) {
  static const std::vector<std::uint8_t> noise = [] {
    std::mt19937 generator(20240611);
    std::vector<std::uint8_t> values(640 * 480);
    for (auto& v : values) v = std::uint8_t(generator() % 16);
    return values;
  }();
  return noise[std::size_t(y) * 640 + x];
}

// Tests below take entries 0 and 1 by position, so new pictures belong after them. A sixel band is
// 6 rows high: 480 rows fill 80 bands exactly, while BandEdgeHeight's 13 rows leave one row over
// after two.
const Picture kPictures[] = {
    {"Random16Colours", 640, 480, randomColour},
    {"AllBlack", 640, 480, [](int, int) -> std::uint8_t { return 0; }},
    {"AllWhite", 640, 480, [](int, int) -> std::uint8_t { return 15; }},
    {"Checkerboard", 640, 480, [](int x, int y) -> std::uint8_t { return (x + y) % 2 ? 15 : 0; }},
    {"ColumnStripes", 640, 480, [](int x, int) -> std::uint8_t { return std::uint8_t(x % 16); }},
    {"RowStripes", 640, 480, [](int, int y) -> std::uint8_t { return std::uint8_t(y % 16); }},
    {"CornersOnly", 640, 480,
     [](int x, int y) -> std::uint8_t {
       // Each corner differs, so a flipped picture is noticed: 9 at top left, 9 + 4 = 13 at top
       // right, 9 + 2 = 11 at bottom left and 15 at bottom right.
       return (x == 0 || x == 639) && (y == 0 || y == 479) ? std::uint8_t(9 + x % 5 + y % 3) : 0;
     }},
    {"LastColumnAndRow", 640, 480,
     [](int x, int y) -> std::uint8_t { return x == 639   ? 4
                                               : y == 479 ? 2
                                                          : 1; }},
    {"BandEdgeHeight", 37, 13,
     [](int x, int y) -> std::uint8_t { return std::uint8_t((x * 3 + y * 5) % 16); }},
    {"OnePixel", 1, 1, [](int, int) -> std::uint8_t { return 14; }},
};

class PictureEncoding : public ::testing::TestWithParam<Picture> {};

// The order matters: a failed decode may have no pixels, and only equal sizes make it sound to
// index both pictures alike. A failed ASSERT returns from this helper only, so nothing placed
// after a call to it is skipped.
void expectSamePixels(const DecodedPicture& decoded, const base::IndexedImage& image) {
  ASSERT_TRUE(decoded.error.empty()) << decoded.error;
  ASSERT_EQ(decoded.width, image.width);
  ASSERT_EQ(decoded.height, image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // Colours are compared, not indices, so an encoder may number its colours as it likes.
    const base::Rgb want = image.palette[image.pixels[i]];
    const base::Rgb got = decoded.pixels[i];
    ASSERT_EQ(got, want) << "first differing pixel at x " << i % image.width << ", y "
                         << i / image.width << ": got " << int(got.r) << "," << int(got.g) << ","
                         << int(got.b);
  }
}

TEST_P(PictureEncoding, KittyGivesBackEveryPixel) {
  const base::IndexedImage image = make(GetParam());
  expectSamePixels(decodeKitty(kittyPicture(image)), image);
}

TEST_P(PictureEncoding, SixelGivesBackEveryPixel) {
  const base::IndexedImage image = make(GetParam());
  // Sixel colours are in percent: each PC level is the nearest percentage.
  expectSamePixels(decodeSixel(sixelPicture(image), /*roundToPc=*/true), image);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureEncoding, ::testing::ValuesIn(kPictures),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(KittyPicture, SendsChunksWithTheKeysOnTheFirst) {
  const base::IndexedImage image = make(kPictures[0]);
  const std::vector<tests::KittyCommand> commands = tests::kittyCommands(kittyPicture(image));
  // More than two commands means there is a first, a middle and a last chunk, so each rule in the
  // loop is really tried.
  ASSERT_GT(commands.size(), 2u);
  // A copy, because operator[] needs a map it can change; a missing key then reads as empty and
  // fails the check instead of throwing.
  std::map<std::string, std::string> first = commands.front().keys;
  EXPECT_EQ(first["a"], "T");
  EXPECT_EQ(first["f"], "100");
  EXPECT_EQ(first["i"], std::to_string(kKittyImageId));
  EXPECT_EQ(first["q"], "2");
  EXPECT_EQ(first["C"], "1");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const bool last = i + 1 == commands.size();
    EXPECT_LE(commands[i].payload.size(), 4096u);
    if (!last) {
      // Four base64 characters make three whole bytes, so each chunk can be decoded by itself, as
      // decodeKitty does.
      EXPECT_EQ(commands[i].payload.size() % 4, 0u);
    }
    EXPECT_EQ(commands[i].keys.at("m"), last ? "0" : "1") << "chunk " << i;
    if (i > 0) {
      // With m read just above, a size of 1 means that later chunks carry m and nothing else.
      EXPECT_EQ(commands[i].keys.size(), 1u) << "chunk " << i;
    }
  }
}

TEST(KittyPicture, DeleteRemovesAllImages) {
  const auto commands = tests::kittyCommands(kittyDeleteAll());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].keys.at("a"), "d");
  // The case matters in the kitty protocol: capital A also frees the image data, where a small a
  // only removes the images from the screen.
  EXPECT_EQ(commands[0].keys.at("d"), "A");
}

// Palette entries are percentages: 0xAA is 170 of 255, sent as 67, and 0x55 is sent as 33, which
// makes brown 67;33;0. In the all-black picture each column of a full band has its six rows set,
// which is '~' (63 + 63), so a row of 640 shrinks to !640~.
TEST(SixelPicture, StartsWithTheRasterAndThePalette) {
  const std::string sixel = sixelPicture(make(kPictures[0]));
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(sixel.rfind("\x1bP0;1;0q\"1;1;640;480#0;2;0;0;0#1;2;0;0;67#2;2;0;67;0", 0), 0u);
  EXPECT_NE(sixel.find("#6;2;67;33;0"), std::string::npos);  // brown
  EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
  // A run of one colour is sent as a repeat.
  EXPECT_NE(sixelPicture(make(kPictures[1])).find("!640~"), std::string::npos);
}

}  // namespace
}  // namespace zelvane::frontends::terminal
