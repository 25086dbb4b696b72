#include "program/stereo/embedding.h"

#include <cstring>
#include <set>

#include "files/png/png_write.h"
#include "pc/display.h"
#include "pc/graphics.h"
#include "program/glyphs/glyph_file.h"
#include "program/stereo/background.h"
#include "tests/harness.h"

namespace zelvane::tests {
namespace {

class Embedding : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    pc::redirectFile("zlvv1.dat", ZELVANE_GLYPH_FILE);
    pc::setRandomSource([this] {
      ++draws;
      return next();
    });
  }
  void TearDown() override {
    pc::redirectFile("zlvv1.dat", "");
    Machine::TearDown();
  }
  // The built-in generator, counted.
  int next() {
    state = state * 1103515245u + 12345u;
    return int((state / 65536u) % 32768u);
  }
  void loadLetters(const char* three) {
    for (int k = 0; k < 3; ++k) letterChoice.slots[k] = std::uint8_t(three[k]);
    loadGlyphs();
    for (int k = 0; k < 3; ++k) loaded[k] = glyphBitmaps[k];
  }
  void drawField(Adapter adapter) {
    openMode(adapter);
    drawBackground();
    draws = 0;
  }
  // Screen columns of slot k's letter pixels in screen row y, from the bitmap as loaded.
  std::vector<int> letterColumns(int k, int y) const {
    std::vector<int> columns;
    if (letterChoice.slots[k] == ' ') return columns;
    const int i = y - stereoLayout.anchorY[k];
    if (i < 0 || i >= kGlyphRows) return columns;
    for (int n = 1; n < kGlyphRowBytes; ++n)
      for (int b = 7; b >= 0; --b)
        if (loaded[k].rows[i][n] & (1 << b))
          columns.push_back(stereoLayout.anchorX[k] + 8 * (n - 1) + (7 - b));
    return columns;
  }
  static int bitCount(const GlyphBitmap& bitmap) {
    int bits = 0;
    for (const auto& row : bitmap.rows)
      for (int n = 1; n < kGlyphRowBytes; ++n) bits += __builtin_popcount(row[n]);
    return bits;
  }
  // Checks, in every dot row, what makes the picture a stereogram whatever the seed: away from
  // the letters the field repeats at the period; each letter pixel's column + 5 repeats at
  // period - 5 (the colour at c + 5 equals the colour at c + P), or for crossed eyes at
  // period + 5 (c + 5 equals c + P + 10).
  void expectStereogram(bool crossEyed = false) {
    const int p = int(stereoLayout.period);
    const int fieldEnd = 6 * p;
    int shiftedChecked = 0;
    for (int y = 14; y <= screenMetrics.maxY - 14; ++y) {
      std::set<int> affected;
      std::vector<int> letterPixels;
      for (int k = 0; k < 3; ++k)
        for (int c : letterColumns(k, y)) {
          letterPixels.push_back(c);
          for (int d = 0; d <= 5; ++d) affected.insert(c + d);
        }
      for (int x = 0; x + p < fieldEnd; ++x) {
        if (affected.count(x)) continue;
        ASSERT_EQ(getpixel(x, y), getpixel(x + p, y)) << "period broken at " << x << "," << y;
      }
      for (int c : letterPixels) {
        const int partner = crossEyed ? c + p + 10 : c + p;
        // Left of the screen the plain sample is an off-screen read, which carries no depth.
        if ((crossEyed ? c + 5 >= 0 : c >= 0) && partner < fieldEnd) {
          ASSERT_EQ(getpixel(c + 5, y), getpixel(partner, y))
              << "no depth at " << c + 5 << "," << y;
          ++shiftedChecked;
        }
      }
    }
    EXPECT_GT(shiftedChecked, 1000);
  }

  std::uint32_t state = 1;
  int draws = 0;
  GlyphBitmap loaded[3] = {};
};

TEST_F(Embedding, ThreeLettersEachStandOutWhateverTheSeed) {
  for (std::int32_t seconds : {0, 1, 4711, 65535}) {
    SCOPED_TRACE(seconds);
    SetUp();
    clockSeconds = seconds;
    loadLetters("HIZ");
    drawField(Adapter::VGA);
    embedLetter(2);
    embedLetter(1);
    embedLetter(0);
    EXPECT_EQ(draws, bitCount(loaded[0]) + bitCount(loaded[1]) + bitCount(loaded[2]));
    expectStereogram();
    if (seconds == 4711 && std::getenv("ZELVANE_PICTURES") != nullptr) {
      EXPECT_EQ(
          reasonOf(files::png::writePng(std::string(std::getenv("ZELVANE_PICTURES")) + "/hiz.png",
                                        pc::framebufferImage())),
          "");
    }
  }
}

TEST_F(Embedding, WideLettersInSharedRowsKeepTheirDepth) {
  for (const char* letters : {"MWM", "WWW", "A  ", "  W", " M "}) {
    SCOPED_TRACE(letters);
    SetUp();
    loadLetters(letters);
    drawField(Adapter::VGA);
    embedLetter(2);
    embedLetter(1);
    embedLetter(0);
    expectStereogram();
  }
}

TEST_F(Embedding, OtherScreenSizesIncludingBoxesBeyondTheScreen) {
  for (Adapter adapter : {Adapter::CGA, Adapter::EGA64, Adapter::EGA, Adapter::Hercules}) {
    SCOPED_TRACE(static_cast<int>(adapter));
    SetUp();
    loadLetters("BQX");
    drawField(adapter);
    embedLetter(2);
    embedLetter(1);
    embedLetter(0);
    // Rows off the screen still draw their random numbers.
    EXPECT_EQ(draws, bitCount(loaded[0]) + bitCount(loaded[1]) + bitCount(loaded[2]));
    expectStereogram();
  }
}

TEST_F(Embedding, CrossEyedLettersRepeatAtPeriodPlusFiveWhereThePlainOnesAreDrawn) {
  struct Case {
    Adapter adapter;
    const char* letters;
    std::int32_t seconds;
  };
  const Case cases[] = {
      {Adapter::VGA, "HIZ", 4711},       {Adapter::VGA, "MWM", 0},  {Adapter::VGA, "W W", 9},
      {Adapter::Hercules, "BQX", 65535}, {Adapter::CGA, "BQX", 12}, {Adapter::EGA, "TEA", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letters) + " adapter " + std::to_string(int(c.adapter)));
    std::vector<std::uint8_t> pictures[2];
    int drawCounts[2] = {};
    for (bool crossEyed : {false, true}) {
      SetUp();
      state = std::uint32_t(c.seconds);
      viewingChoice.crossEyed = crossEyed;
      loadLetters(c.letters);
      drawField(c.adapter);
      embedLetter(2);
      embedLetter(1);
      embedLetter(0);
      expectStereogram(crossEyed);
      pictures[crossEyed] = framebufferColours();
      drawCounts[crossEyed] = draws;
    }
    // The same random draws, so the same fresh dots: the two pictures differ only in the
    // columns the letters redraw (each pixel's column to 5 on, and its copies a period,
    // two periods ... to the left).
    EXPECT_EQ(drawCounts[0], drawCounts[1]);
    const int width = screenMetrics.maxX + 1;
    const int p = int(stereoLayout.period);
    std::vector<bool> redrawn(pictures[0].size());
    for (int y = 0; y <= screenMetrics.maxY; ++y)
      for (int k = 0; k < 3; ++k)
        for (int column : letterColumns(k, y))
          for (int l = column; l >= -5; l -= p)
            for (int x = std::max(l, 0); x <= l + 5 && x < width; ++x)
              redrawn[std::size_t(y) * width + x] = true;
    int differing = 0;
    for (std::size_t i = 0; i < redrawn.size(); ++i) {
      if (pictures[0][i] == pictures[1][i]) continue;
      ++differing;
      ASSERT_TRUE(redrawn[i]) << "differs outside the letters at " << i % width << "," << i / width;
    }
    EXPECT_GT(differing, 1000);
  }
}

TEST_F(Embedding, ABlankSlotDrawsNothing) {
  loadLetters("A B");
  drawField(Adapter::VGA);
  const auto before = display().graphics.pixels;
  std::memset(&glyphBitmaps[1], 0xFF, sizeof(GlyphBitmap));  // a stale bitmap must not show
  embedLetter(1);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(display().graphics.pixels, before);
  for (const auto& row : glyphBitmaps[1].rows)
    for (std::uint8_t byte : row) ASSERT_EQ(byte, 0xFF);
}

TEST_F(Embedding, OnlyBytesOneToTwentyTwoAreDrawnAndTheyAreConsumed) {
  loadLetters(" K ");
  for (auto& row : glyphBitmaps[1].rows) row[0] = 0xA5;
  drawField(Adapter::VGA);
  const auto before = display().graphics.pixels;
  embedLetter(1);
  EXPECT_EQ(draws, bitCount(loaded[1]));
  EXPECT_NE(display().graphics.pixels, before);
  for (const auto& row : glyphBitmaps[1].rows) {
    EXPECT_EQ(row[0], 0xA5);
    for (int n = 1; n < kGlyphRowBytes; ++n) ASSERT_EQ(row[n], 0);
  }
  // A second call without a new load draws nothing.
  const auto after = display().graphics.pixels;
  embedLetter(1);
  EXPECT_EQ(draws, bitCount(loaded[1]));
  EXPECT_EQ(display().graphics.pixels, after);

  // Bits in byte 0 alone draw nothing at all.
  drawField(Adapter::VGA);
  const auto field = display().graphics.pixels;
  for (auto& row : glyphBitmaps[1].rows) row[0] = 0xFF;
  embedLetter(1);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(display().graphics.pixels, field);
}

TEST_F(Embedding, PixelsLeftOfTheScreenWriteOnlyTheirOffScreenSampleIntoColumnsZeroToFour) {
  // Slot 0's box starts at column -15 at 640 wide: set only its first 15 columns, in alternate
  // rows, so that the letter pixels lie at columns -15 to -1.
  letterChoice.slots[0] = 'A';
  for (int i = 0; i < kGlyphRows; i += 2) {
    glyphBitmaps[0].rows[i][1] = 0xFF;  // columns -15 to -8
    glyphBitmaps[0].rows[i][2] = 0xFE;  // columns -7 to -1
  }
  drawField(Adapter::VGA);
  ASSERT_EQ(stereoLayout.anchorX[0], -15);
  // Light up columns 0 to 4 so that a write of the off-screen colour 0 shows.
  for (int y = 0; y <= screenMetrics.maxY; ++y)
    for (int x = 0; x < 5; ++x) putpixel(x, y, 15);
  auto expected = framebufferColours();
  for (int i = 0; i < kGlyphRows; i += 2)
    for (int x = 0; x < 5; ++x) expected[std::size_t(72 + i) * 640 + x] = 0;
  embedLetter(0);
  EXPECT_EQ(draws, 15 * kGlyphRows / 2);  // every pixel draws its random number
  EXPECT_EQ(framebufferColours(), expected);
}

}  // namespace
}  // namespace zelvane::tests
