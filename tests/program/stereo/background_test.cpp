/*
 * Checks the random-dot background for each screen size: the layout it computes, the field that
 * repeats from strip to strip, and the random numbers behind it. openMode must come before
 * drawBackground, which fills stereoLayout and the screen, and closegraph ends each case after the
 * pixels are read. Some tests replace the random source to count or fix the draws, while others
 * use the built-in generator to compare whole pictures.
 */
#include "program/stereo/background.h"

#include <cmath>

#include "pc/clib.h"
#include "pc/graphics.h"
#include "tests/harness.h"

namespace zelvane::tests {
namespace {

class Background : public Machine {};

// Expected values for one screen size. The marks are one period apart (300 + 119 = 419 on
// Hercules) and the letter boxes 189 columns apart. An anchor may be negative, which puts part of
// the box off the screen.
struct Layout {
  Adapter adapter;
  float period;
  int dots;
  int markLeft, markRight;
  int statusX, statusY;
  int anchorX[3];
  int anchorY[3];
};

const Layout kLayouts[] = {
    {Adapter::CGA, 106, 11102, 266, 372, 259, 187, {-15, 174, 363}, {72, 22, -35}},
    {Adapter::EGA, 106, 19470, 266, 372, 259, 337, {-15, 174, 363}, {72, 97, 115}},
    {Adapter::VGA, 106, 26723, 266, 372, 259, 467, {-15, 174, 363}, {72, 162, 245}},
    {Adapter::Hercules, 119, 21733, 300, 419, 299, 335, {18, 207, 396}, {72, 96, 113}},
};

// Centre column of the guide mark found in rows 0 to 13 within [from, to).
int markCentre(int from, int to) {
  int left = -1, right = -1;
  for (int x = from; x < to; ++x)
    if (getpixel(x, 7) != 0) {
      if (left < 0) left = x;
      right = x;
    }
  // -1 means that row 7 has no lit pixel in the range. Columns 263 to 269 give (263 + 269) / 2 =
  // 266.
  return left < 0 ? -1 : (left + right) / 2;
}

TEST_F(Background, LayoutForEveryScreenSize) {
  for (const Layout& expected : kLayouts) {
    SCOPED_TRACE(static_cast<int>(expected.adapter));
    openMode(expected.adapter);
    int draws = 0;
    // Multiplying by an odd number modulo 32768 reaches every value from 0 to 32767 before
    // repeating, so the dots spread out and the picture is the same on each run.
    pc::setRandomSource([&draws] {
      ++draws;
      return (draws * 7919) % 32768;
    });
    drawBackground();
    // The lambda refers to the local draws, so it is removed before that variable goes out of
    // scope.
    pc::setRandomSource(nullptr);

    EXPECT_EQ(stereoLayout.period, expected.period);
    EXPECT_EQ(stereoLayout.stripCount, 6);
    EXPECT_EQ(draws, 2 * expected.dots);  // two draws a dot, nothing else
    const int maxX = screenMetrics.maxX;
    EXPECT_EQ(markCentre(0, maxX / 2), expected.markLeft);
    EXPECT_EQ(markCentre(maxX / 2, maxX + 1), expected.markRight);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(stereoLayout.anchorX[k], expected.anchorX[k]) << "slot " << k;
      EXPECT_EQ(stereoLayout.anchorY[k], expected.anchorY[k]) << "slot " << k;
    }
    // "... Working ..." within its 120 x 8 box at the foot.
    const int maxY = screenMetrics.maxY;
    int lit = 0;
    for (int y = maxY - 13; y <= maxY; ++y)
      for (int x = 0; x <= maxX; ++x) {
        if (getpixel(x, y) == 0) continue;
        ++lit;
        EXPECT_GE(x, expected.statusX);
        EXPECT_LT(x, expected.statusX + 120);
        EXPECT_GE(y, expected.statusY);
        EXPECT_LT(y, expected.statusY + 8);
      }
    EXPECT_GT(lit, 30);
    closegraph();
  }
}

TEST_F(Background, FieldRepeatsExactlyAcrossSixStripsAndKeepsToItsRows) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(static_cast<int>(layout.adapter));
    openMode(layout.adapter);
    drawBackground();
    const int maxX = screenMetrics.maxX, maxY = screenMetrics.maxY;
    const int p = int(layout.period);
    const int maxColour = screenMetrics.maxColour;
    int lit = 0, mismatches = 0;
    for (int y = 14; y <= maxY - 14; ++y) {
      for (int x = 0; x < 6 * p; ++x) {
        const unsigned colour = getpixel(x, y);
        if (colour != 0) ++lit;
        EXPECT_TRUE(colour == 0 || int(colour) == maxColour);
        // Comparing neighbouring strips is enough for all six. The last strip has none to its
        // right, so the bound stops before it.
        if (x + p < 6 * p && colour != getpixel(x + p, y)) ++mismatches;
      }
      for (int x = 6 * p; x <= maxX; ++x) EXPECT_EQ(getpixel(x, y), 0u);
    }
    EXPECT_EQ(mismatches, 0);
    // Dots that land together coincide: the lit share is what uniform draws give.
    const double cells = 6.0 * p * (maxY - 27);
    // Each dot lands once in each of the six strips. On VGA 160338 hits fall on 636 x 452 = 287472
    // cells, so about 43 per cent should be lit.
    const double expected = cells * (1 - std::exp(-6.0 * layout.dots / cells));
    EXPECT_NEAR(lit, expected, expected * 0.03);
    // Rows 0 to 13 hold only the two guide marks.
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x <= maxX; ++x)
        if (getpixel(x, y) != 0) {
          // A pixel not near the left mark is measured against the right one, so a stray dot
          // anywhere else fails.
          const int centre =
              std::abs(x - layout.markLeft) <= 3 ? layout.markLeft : layout.markRight;
          EXPECT_LE(std::abs(x - centre), 3);
          EXPECT_LE(std::abs(y - 7), 3);
        }
    closegraph();
  }
}

TEST_F(Background, SeedIsTheLowSixteenBitsOfTheClock) {
  auto picture = [this](std::int32_t seconds) {
    clockSeconds = seconds;
    openMode(Adapter::VGA);
    drawBackground();
    auto pixels = display().graphics.pixels;
    closegraph();
    return pixels;
  };
  // 70000 and the two values 65536 away from it share the low sixteen bits, 4464; 70001 gives
  // 4465.
  const auto first = picture(70000);
  EXPECT_EQ(picture(70000 + 65536), first);
  EXPECT_EQ(picture(70000 - 65536), first);
  EXPECT_NE(picture(70001), first);
}

TEST_F(Background, RandomBelowScalesTheGeneratorValue) {
  struct Case {
    int r, n, expected;
  };
  // The result is r x n / 32768 rounded down, so it stays below n, and n = 0 gives 0. With n = 106
  // the first step lies between 309 (32754, giving 0) and 310 (32860, giving 1).
  const Case cases[] = {
      {0, 0, 0},         {32767, 0, 0}, {0, 1, 0},     {32767, 1, 0},
      {0, 2, 0},         {16383, 2, 0}, {16384, 2, 1}, {32767, 2, 1},
      {32767, 106, 105}, {309, 106, 0}, {310, 106, 1}, {32767, 452, 451},
  };
  for (const Case& c : cases) {
    pc::setRandomSource([&c] { return c.r; });
    EXPECT_EQ(randomBelow(std::int16_t(c.n)), c.expected) << c.r << " of " << c.n;
  }
}

TEST_F(Background, GeneratorGivesTheSameSequenceForASeed) {
  srand(12345);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) first.push_back(rand());
  srand(12345);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(rand(), first[i]);
  for (int value : first) {
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
  }
  srand(1);
  // From seed 1 the state becomes 1103515245 + 12345 = 1103527590, and dividing by 65536 gives
  // 16838.
  EXPECT_EQ(rand(), 16838);  // the C standard's example generator, as on every machine
}

}  // namespace
}  // namespace zelvane::tests
