// The PNG writer: what libpng and pngcheck read back from what it makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/png/png_read.h"
#include "files/png/png_write.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::tests {
namespace {

using base::IndexedImage;
using files::png::PngOptions;

// width x height pixels cycling through every colour of a palette of `colours` greys.
IndexedImage patterned(int width, int height, int colours) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  // Red is the index itself, so up to 256 entries all differ and a wrong index in the file always
  // shows as a wrong colour. More than 256 would not fit a pixel's byte, and none would make the
  // modulus below a division by zero.
  for (int i = 0; i < colours; ++i)
    image.palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
  // Steps of 3 across and 5 down give neighbours different indices in both directions: with 16
  // colours, pixel (6, 1) gets 23 % 16 = 7.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels.push_back(std::uint8_t((x * 3 + y * 5) % colours));
  return image;
}

// Decoded pixels that are not the image's colour at that place, the image scaled.
int wrongPixels(const IndexedImage& image, int scale, const base::RgbImage& decoded) {
  // The loops run over the decoded picture, so an empty one counts as having nothing wrong. The
  // size has to be asserted apart from this, and before it, since a larger picture would index
  // past the image.
  int wrong = 0;
  for (int y = 0; y < decoded.height; ++y)
    for (int x = 0; x < decoded.width; ++x) {
      // Whole division maps each scale x scale square back to its one source pixel: at scale 3,
      // decoded columns 6, 7 and 8 all look up column 2.
      const base::Rgb rgb =
          image.palette[image.pixels[std::size_t(y / scale) * image.width + x / scale]];
      wrong += decoded.pixels[std::size_t(y) * decoded.width + x] !=
               (std::uint32_t(rgb.r) << 16 | std::uint32_t(rgb.g) << 8 | rgb.b);
    }
  return wrong;
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// Splits a file into its chunks, beginning past the 8-byte signature. A stated length is taken as
// it is and the check value is not compared, so the file has to be well formed.
std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& png) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                               std::size_t(png[at + 2]) << 8 | png[at + 3];
    Chunk chunk{
        std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)),
        {png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length)}};
    chunks.push_back(chunk);
    // Length, type and check value take 4 bytes each around the data: IHDR, with 13 bytes of data
    // at offset 8, puts the next chunk at 33.
    at += 12 + length;
  }
  return chunks;
}

class PngWriter : public ::testing::Test {
 protected:
  // Writes, checks with pngcheck and reads back with libpng.
  base::RgbImage roundTrip(const IndexedImage& image, const PngOptions& options) {
    EXPECT_EQ(reasonOf(files::png::writePng((folder.path() / "p.png").string(), image, options)),
              "");
    const ToolRun check = runTool(ZELVANE_PNGCHECK, {"-q", "p.png"}, folder.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const auto decoded = files::png::readPng((folder.path() / "p.png").string());
    EXPECT_EQ(reasonOf(decoded), "");
    // The checks above do not stop a test, so a failed read comes back as an empty picture and the
    // callers' assertion on the width ends the test.
    return decoded ? *decoded : base::RgbImage{};
  }

  // Each test gets a fixture, and so a folder, of its own. Within one test every round trip
  // replaces the same p.png.
  TempFolder folder;
};

TEST_F(PngWriter, EveryPaletteSizeAndOddWidthDecodesToThePixelsAtTheSmallestDepth) {
  struct Case {
    int colours, width, height, scale, bitDepth;
  };
  // Depths are 1, 2, 4 or 8 bits, so 5 colours already need 4 and 17 need 8. Odd widths leave the
  // last byte of a row part filled: 13 pixels at one bit take 2 bytes, with 3 bits spare.
  const Case cases[] = {
      {2, 13, 5, 1, 1}, {2, 9, 3, 3, 1},    {3, 7, 4, 1, 2},    {4, 5, 2, 2, 2},
      {5, 3, 3, 1, 4},  {16, 11, 6, 1, 4},  {16, 3, 1, 8, 4},   {5, 640, 300, 1, 4},
      {17, 6, 2, 1, 8}, {256, 31, 9, 2, 8}, {16, 640, 2, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colours) + " colours, " + std::to_string(c.width) + " x " +
                 std::to_string(c.height) + ", scale " + std::to_string(c.scale));
    const IndexedImage image = patterned(c.width, c.height, c.colours);
    PngOptions options;
    options.scale = c.scale;
    const base::RgbImage decoded = roundTrip(image, options);
    EXPECT_EQ(readPngHeader(folder.path() / "p.png").bitDepth, c.bitDepth);
    ASSERT_EQ(decoded.width, c.width * c.scale);
    ASSERT_EQ(decoded.height, c.height * c.scale);
    EXPECT_EQ(wrongPixels(image, c.scale, decoded), 0);
  }
}

// Noise does not compress: scaled, its rows' copies are almost free but the packed rows are
// not, and their stream is larger than they are.
TEST_F(PngWriter, ScaledNoiseDecodesToItsPixels) {
  for (const int scale : {2, 3, 8}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    // The palette has all 256 entries because any byte the noise produces must be a valid index.
    IndexedImage image = patterned(211, 37, 256);
    std::uint32_t state = 99;
    for (std::uint8_t& pixel : image.pixels) {
      state = state * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so the byte is taken from
      // bits 23 to 30.
      pixel = std::uint8_t(state >> 23);
    }
    PngOptions options;
    options.scale = scale;
    const base::RgbImage decoded = roundTrip(image, options);
    ASSERT_EQ(decoded.width, 211 * scale);
    EXPECT_EQ(wrongPixels(image, scale, decoded), 0);
  }
}

// The program's pictures: a sixteen-colour palette, two of its colours shown.
TEST_F(PngWriter, TwoColoursOfAPaletteTakeABitAPixelAndOnlyTheirEntries) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> shown;
    int width, scale, bitDepth, entries;
    int level = files::png::kPngLevelForFiles;
  };
  // Two shown colours or fewer bring the file down to one bit and just those entries. Three keep
  // the whole palette at 4 bits, although 2 bits could number them. Rows without a seventh value
  // use the default level.
  const Case cases[] = {
      {"black and white", {0, 15}, 640, 1, 1, 2},
      {"neither is colour 0", {9, 3}, 13, 1, 1, 2},
      {"eight at a time and a tail, scaled", {15, 0}, 21, 3, 1, 2},
      {"scaled and stored", {15, 0}, 21, 3, 1, 2, 0},
      {"a byte a pixel, scaled by eight", {0, 15}, 21, 8, 1, 2},
      {"two bytes a pixel, scaled by sixteen", {15, 0}, 13, 16, 1, 2},
      {"a byte a pixel and stored", {9, 3}, 21, 8, 1, 2, 0},
      {"at its own pixels, compressed", {0, 15}, 640, 1, 1, 2, 1},
      {"one colour", {7}, 9, 2, 1, 1},
      {"three colours", {0, 5, 15}, 10, 1, 4, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IndexedImage image = patterned(c.width, 3, 16);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
      image.pixels[i] = c.shown[(i * 7 + i / 5) % c.shown.size()];
    PngOptions options;
    options.scale = c.scale;
    options.level = c.level;
    const base::RgbImage decoded = roundTrip(image, options);
    EXPECT_EQ(readPngHeader(folder.path() / "p.png").bitDepth, c.bitDepth);
    for (const Chunk& chunk : chunksOf(readBytes(folder.path() / "p.png")))
      if (chunk.type == "PLTE") {
        // An entry is three bytes, so two colours make 6 and the full palette 48.
        EXPECT_EQ(chunk.data.size(), 3u * c.entries);
      }
    ASSERT_EQ(decoded.width, c.width * c.scale);
    // Colours are compared, not indices, so the writer is free to renumber the entries it keeps.
    EXPECT_EQ(wrongPixels(image, c.scale, decoded), 0);
  }
}

TEST_F(PngWriter, PixelShapeAndTextsComeBeforeThePixels) {
  PngOptions options;
  options.pixelsPerUnitX = 5;
  options.pixelsPerUnitY = 6;
  options.texts = {{"Title", "HIX, seed 4711"}, {"Software", "Zelvane"}};
  roundTrip(patterned(8, 8, 16), options);
  const std::vector<Chunk> chunks = chunksOf(readBytes(folder.path() / "p.png"));
  std::vector<std::string> types;
  for (const Chunk& chunk : chunks) types.push_back(chunk.type);
  EXPECT_EQ(types,
            (std::vector<std::string>{"IHDR", "PLTE", "pHYs", "tEXt", "tEXt", "IDAT", "IEND"}));
  ASSERT_EQ(chunks.size(), 7u);
  // Two big-endian 32-bit numbers and a unit byte; unit 0 states only the shape of a pixel, not
  // its size.
  EXPECT_EQ(chunks[2].data, (std::vector<std::uint8_t>{0, 0, 0, 5, 0, 0, 0, 6, 0}));
  const std::string title(chunks[3].data.begin(), chunks[3].data.end());
  // The length is given because the NUL between keyword and text would end the string early: 5 + 1
  // + 14 = 20.
  EXPECT_EQ(title, std::string("Title\0HIX, seed 4711", 20));

  // Without them, neither chunk.
  roundTrip(patterned(8, 8, 16), {});
  types.clear();
  for (const Chunk& chunk : chunksOf(readBytes(folder.path() / "p.png")))
    types.push_back(chunk.type);
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
}

TEST_F(PngWriter, RefusesWhatIsNotAPictureAndWritesNothing) {
  struct Case {
    const char* what;
    IndexedImage image;
    PngOptions options;
  };
  IndexedImage outOfPalette = patterned(4, 4, 4);
  // Four entries allow indices 0 to 3, so 4 is the first one outside.
  outOfPalette.pixels[9] = 4;
  IndexedImage noPalette = patterned(4, 4, 4);
  noPalette.palette.clear();
  IndexedImage short_ = patterned(4, 4, 4);
  short_.pixels.pop_back();
  PngOptions noScale;
  noScale.scale = 0;
  PngOptions pastTheLevels;
  // libdeflate's levels end at 12.
  pastTheLevels.level = 13;
  PngOptions badKeyword;
  badKeyword.texts = {{"", "text"}};
  PngOptions longKeyword;
  // A PNG keyword has 1 to 79 bytes, so the empty one and this one lie just outside either end.
  longKeyword.texts = {{std::string(80, 'k'), "text"}};
  PngOptions nulInText;
  nulInText.texts = {{"Title", std::string("a\0b", 3)}};
  const Case cases[] = {
      {"a pixel past the palette", outOfPalette, {}},
      {"no palette", noPalette, {}},
      {"too few pixels", short_, {}},
      {"scale 0", patterned(4, 4, 4), noScale},
      {"compression level 13", patterned(4, 4, 4), pastTheLevels},
      {"an empty keyword", patterned(4, 4, 4), badKeyword},
      {"an 80-character keyword", patterned(4, 4, 4), longKeyword},
      {"a NUL in a text", patterned(4, 4, 4), nulInText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error =
        reasonOf(files::png::writePng((folder.path() / "p.png").string(), c.image, c.options));
    EXPECT_TRUE(error.starts_with("cannot write ")) << error;
    // No case here succeeds, so a p.png found now could only come from a refused write.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "p.png"));
  }
}

}  // namespace
}  // namespace zelvane::tests
