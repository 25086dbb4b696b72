// The streaming PNG writer and the row reader: what libpng and pngcheck make of the one, and
// the other's rows against libpng's whole picture.
#include "files/png/png_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "files/png/png_read.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::tests {
namespace {

using files::png::PngColour;
using files::png::PngStreamHeader;

struct StreamCase {
  const char* name;
  PngColour colour;
  int colours;  // of a palette
  int level;
};

class StreamWriter : public ::testing::TestWithParam<StreamCase> {};

// Pieces of uneven numbers of rows, compressed or stored, read back pixel for pixel.
TEST_P(StreamWriter, PiecesOfRowsReadBackAsThePicture) {
  const StreamCase& c = GetParam();
  const int width = 37, height = 29;
  PngStreamHeader header;
  header.width = width;
  header.height = height;
  header.colour = c.colour;
  std::mt19937 random(11);
  for (int i = 0; i < c.colours; ++i)
    header.palette.push_back(
        {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())});
  header.bitDepth = c.colour == PngColour::Palette ? files::png::paletteBitDepth(c.colours) : 8;
  header.texts = {{"Zelvane:test", "a note"}};
  header.pixelsPerUnitX = header.pixelsPerUnitY = 3780;
  header.unitIsMetre = true;

  std::vector<std::uint32_t> expected;
  std::vector<std::uint8_t> stored;
  const std::size_t rowBytes = files::png::pngRowBytes(header);
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> pixels;
    for (int x = 0; x < width; ++x) {
      const auto index = std::uint8_t(random() % std::max(1, c.colours));
      const base::Rgb rgb = c.colours > 0 ? header.palette[index] : base::Rgb{};
      const std::uint32_t pixel = c.colours > 0 ? std::uint32_t(rgb.r) << 16 | rgb.g << 8 | rgb.b
                                                : std::uint32_t(random() & 0xFFFFFF);
      indices.push_back(index);
      pixels.push_back(pixel);
      expected.push_back(pixel);
    }
    stored.resize(stored.size() + rowBytes);
    std::uint8_t* row = &stored[stored.size() - rowBytes];
    if (c.colour == PngColour::Palette)
      files::png::packPaletteRow(indices, header.bitDepth, row);
    else
      files::png::packRgbRow(pixels, row);
  }

  std::vector<std::uint8_t> file;
  files::png::PngStreamWriter writer([&](std::span<const std::uint8_t> part) {
    file.insert(file.end(), part.begin(), part.end());
    return base::Status();
  });
  ASSERT_TRUE(writer.begin(header));
  ASSERT_TRUE(writer.beginFrame());
  for (int top = 0, rows = 1; top < height; top += rows, rows = rows % 5 + 3) {
    const int count = std::min(rows, height - top);
    files::png::PngPiece piece;
    ASSERT_TRUE(files::png::deflatePiece(
        std::span(stored).subspan(std::size_t(top) * rowBytes, std::size_t(count) * rowBytes),
        c.level, piece));
    ASSERT_TRUE(writer.append(piece));
  }
  ASSERT_TRUE(writer.endFrame());
  ASSERT_TRUE(writer.finish());

  const TempFolder folder;
  folder.write("stream.png", file);
  const ToolRun check = runTool(ZELVANE_PNGCHECK, {"-v", "stream.png"}, folder.path());
  EXPECT_EQ(check.status, 0) << check.out;
  const base::Result<base::RgbImage> image = files::png::readPng("stream.png");
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, width);
  EXPECT_EQ(image->height, height);
  EXPECT_EQ(image->pixels, expected);
  const PngHeader stated = readPngHeader(folder.path() / "stream.png");
  EXPECT_EQ(stated.bitDepth, header.bitDepth);
}

INSTANTIATE_TEST_SUITE_P(
    Png, StreamWriter,
    ::testing::Values(StreamCase{"twoColoursStored", PngColour::Palette, 2, 0},
                      StreamCase{"fourColours", PngColour::Palette, 4, 6},
                      StreamCase{"thirteenColours", PngColour::Palette, 13, 1},
                      StreamCase{"twoHundredColoursStored", PngColour::Palette, 200, 0},
                      StreamCase{"rgb", PngColour::Rgb, 0, 9}),
    [](const ::testing::TestParamInfo<StreamCase>& i) { return std::string(i.param.name); });

// A frame short of rows, or a picture short of frames, is refused and ends the file there.
TEST(StreamWriter, RefusesAFrameWithoutAllItsRows) {
  PngStreamHeader header;
  header.width = 8;
  header.height = 4;
  header.palette = {{0, 0, 0}, {255, 255, 255}};
  header.bitDepth = 1;
  header.frames = 2;
  std::size_t written = 0;
  files::png::PngStreamWriter writer([&](std::span<const std::uint8_t> part) {
    written += part.size();
    return base::Status();
  });
  ASSERT_TRUE(writer.begin(header));
  ASSERT_TRUE(writer.beginFrame());
  std::vector<std::uint8_t> rows(3 * files::png::pngRowBytes(header), 0);
  files::png::PngPiece piece;
  ASSERT_TRUE(files::png::deflatePiece(rows, 0, piece));
  ASSERT_TRUE(writer.append(piece));
  const std::size_t before = written;
  const base::Status ended = writer.endFrame();
  EXPECT_FALSE(ended);
  EXPECT_EQ(ended.error(), "a frame without all its rows");
  EXPECT_FALSE(writer.finish());
  EXPECT_EQ(written, before);
}

// Rows read one at a time are libpng's whole picture, for files of every kind: 16-bit grey
// interlaced (held whole), palette with transparency, RGB; grey rows are the luminance at
// 16 bits.
TEST(PngRowReader, RowsAreThoseOfTheWholePicture) {
  const std::string corpus = std::string(ZELVANE_SOURCE_DIR) + "/tests/fuzz/corpus/png_read/";
  for (const char* name : {"interlaced-grey16", "palette-4bit", "rgb-4x2"}) {
    SCOPED_TRACE(name);
    const base::Result<base::RgbImage> whole = files::png::readPng(corpus + name);
    ASSERT_TRUE(whole) << whole.error();
    files::png::PngRowReader colour, grey;
    ASSERT_TRUE(colour.open(corpus + name, files::png::PngRowReader::Rows::Rgb8));
    ASSERT_TRUE(grey.open(corpus + name, files::png::PngRowReader::Rows::Grey16));
    ASSERT_EQ(colour.width(), whole->width);
    ASSERT_EQ(colour.height(), whole->height);
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(whole->width));
    std::vector<std::uint16_t> levels(static_cast<std::size_t>(whole->width));
    for (int y = 0; y < whole->height; ++y) {
      ASSERT_TRUE(colour.readRow(rgb));
      ASSERT_TRUE(grey.readRow(levels));
      for (int x = 0; x < whole->width; ++x) {
        const std::uint32_t pixel = whole->pixels[std::size_t(y) * whole->width + x];
        // Half-transparent colours may differ by a step: readPng composes them on black in
        // linear light, the row reader as they are stored.
        const int r = int(pixel >> 16), g = int(pixel >> 8 & 255), b = int(pixel & 255);
        const std::uint32_t row = rgb[std::size_t(x)];
        EXPECT_NEAR(int(row >> 16), r, 1) << x << ", " << y;
        EXPECT_NEAR(int(row >> 8 & 255), g, 1) << x << ", " << y;
        EXPECT_NEAR(int(row & 255), b, 1) << x << ", " << y;
        const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        EXPECT_NEAR(levels[std::size_t(x)] / 257.0, luminance, 2.0) << x << ", " << y;
      }
    }
    EXPECT_FALSE(colour.readRow(rgb));
  }
}

// A file that states too large a size is refused at open, before its rows take memory; one
// that runs out of pixels fails at the row where they end.
TEST(PngRowReader, RefusesTooLargeAtOpenAndAShortFileAtItsLastRow) {
  const TempFolder folder;
  folder.write("huge.png", CraftedPng().header(20000, 10, 0).pixels({0}).end().bytes());
  files::png::PngRowReader huge;
  const base::Status opened = huge.open("huge.png", files::png::PngRowReader::Rows::Grey16);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find("huge.png: 20000 x 10 pixels"), std::string::npos)
      << opened.error();

  // Three rows of a filter byte and three pixels each.
  const std::vector<std::uint8_t> rows = {0, 0, 7, 9, 0, 1, 7, 9, 0, 2, 7, 9};
  folder.write("short.png", CraftedPng().header(3, 8, 0).pixels(rows).end().bytes());
  files::png::PngRowReader reader;
  ASSERT_TRUE(reader.open("short.png", files::png::PngRowReader::Rows::Grey16));
  std::vector<std::uint16_t> row(3);
  int read = 0;
  while (reader.readRow(row)) ++read;
  EXPECT_EQ(read, 3);
  const base::Status next = reader.readRow(row);
  EXPECT_EQ(next.error().rfind("short.png: ", 0), 0u) << next.error();
}

// Open reads the header alone, so an interlaced picture, which is held whole, is refused there
// past 64 MiB of rows with the way out, and one within it fails only at its first row when
// its pixels are missing.
TEST(PngRowReader, OpensOnTheHeaderAndRefusesALargeInterlacedPicture) {
  const TempFolder folder;
  const struct {
    std::uint32_t width, height;
    std::uint8_t colour, bitDepth;
    bool refused;
  } cases[] = {
      {8192, 8192, 0, 8, false}, {8193, 8192, 0, 8, true},  {8192, 4096, 0, 16, false},
      {8192, 4097, 0, 16, true}, {4096, 4096, 2, 8, false}, {4096, 5462, 2, 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", colour type "
                                      << int(c.colour) << ", " << int(c.bitDepth) << " bits");
    const auto be = [](std::uint32_t n) {
      return std::vector<std::uint8_t>{std::uint8_t(n >> 24), std::uint8_t(n >> 16),
                                       std::uint8_t(n >> 8), std::uint8_t(n)};
    };
    std::vector<std::uint8_t> header = be(c.width);
    const std::vector<std::uint8_t> height = be(c.height);
    header.insert(header.end(), height.begin(), height.end());
    header.insert(header.end(), {c.bitDepth, c.colour, 0, 0, 1});
    folder.write("i.png", CraftedPng().chunk("IHDR", header).pixels({0}).end().bytes());
    // Grey read as grey, colour as colour: 1, 2 or 3 bytes a pixel held.
    const bool grey = c.colour == 0;
    files::png::PngRowReader reader;
    const base::Status opened = reader.open(
        "i.png",
        grey ? files::png::PngRowReader::Rows::Grey16 : files::png::PngRowReader::Rows::Rgb8,
        {16384, std::int64_t(16384) * 16384});
    if (c.refused) {
      EXPECT_EQ(reasonOf(opened),
                "i.png: interlaced and larger than 64 MiB of rows, too large to read whole; "
                "save it without interlacing");
      continue;
    }
    ASSERT_EQ(reasonOf(opened), "");
    EXPECT_EQ(reader.width(), int(c.width));
    std::vector<std::uint16_t> greyRow(c.width);
    std::vector<std::uint32_t> colourRow(c.width);
    EXPECT_NE(reasonOf(grey ? reader.readRow(greyRow) : reader.readRow(colourRow)), "");
  }
}

}  // namespace
}  // namespace zelvane::tests
