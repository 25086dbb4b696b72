#include "analysis/depth_map.h"

#include <gtest/gtest.h>

#include <random>

namespace zelvane::analysis {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 64;
constexpr int kPeriod = 110;

struct Stretch {
  int start, end;  // columns [start, end) repeat at period - 5; none when start == end
};

// Row y's nearer stretch: its place and width change from row to row, from none to wider
// than a period, as a letter's rows do.
Stretch stretchOf(int y) {
  if (y % 16 == 15) return {0, 0};
  const int start = 40 + 7 * y;
  return {start, start + 12 + 3 * (y % 41)};
}

// Colours drawn from `colours` values; every pixel repeats exactly at its shift and at no
// other on purpose: built right to left, colour(x) = colour(x + shift(x)).
std::vector<std::uint32_t> syntheticStereogram(unsigned seed, int colours) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> colour(0, std::uint32_t(colours - 1));
  std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint32_t* row = pixels.data() + std::size_t(y) * kWidth;
    const Stretch stretch = stretchOf(y);
    for (int x = kWidth - 1; x >= 0; --x) {
      const int shift = x >= stretch.start && x < stretch.end ? kPeriod - 5 : kPeriod;
      row[x] = x + shift < kWidth ? row[x + shift] : colour(random) * 0x111111u;
    }
  }
  return pixels;
}

int expectedShift(int x, int y) {
  const Stretch stretch = stretchOf(y);
  return x >= stretch.start && x < stretch.end ? kPeriod - 5 : kPeriod;
}

// Columns from x to the nearest place where the expected shift changes.
int distanceToEdge(int x, int y) {
  const Stretch stretch = stretchOf(y);
  if (stretch.start == stretch.end) return kWidth;
  return std::min(std::abs(x - stretch.start), std::abs(x - stretch.end));
}

struct Palette {
  int colours;
  // At an edge both shifts fit over the few columns where the colours agree by chance, and
  // no decoder can tell where the edge lies in between: with two colours they agree half the
  // time.
  int blur;
  double blurPerEdge;
};

void PrintTo(const Palette& palette, std::ostream* out) {
  *out << palette.colours << " colours";
}

class SyntheticStereogram : public ::testing::TestWithParam<Palette> {};

TEST_P(SyntheticStereogram, FindsEveryShiftExactlyAndBlursOnlyAtEdges) {
  const int colours = GetParam().colours;
  const int kBlur = GetParam().blur;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto pixels = syntheticStereogram(seed, colours);
    const DepthMap map = findShifts(pixels, kWidth, kHeight, searchNear(kPeriod));
    const std::vector<Depth> depths = classify(map, kPeriod);
    ASSERT_EQ(map.width, kWidth);
    ASSERT_EQ(map.height, kHeight);
    int blurred = 0;
    int judged = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int found = map.at(x, y);
        if (x >= kWidth - kPeriod) {
          // Nothing to the right to compare with.
          EXPECT_EQ(found, kNoRepeat) << x << "," << y;
          continue;
        }
        ++judged;
        const int expected = expectedShift(x, y);
        if (found == expected) {
          EXPECT_EQ(depths[std::size_t(y) * kWidth + x],
                    expected == kPeriod ? Depth::RepeatsAtP : Depth::RepeatsAtPMinus5);
          continue;
        }
        ++blurred;
        EXPECT_LE(distanceToEdge(x, y), kBlur) << "found " << found << " at " << x << "," << y;
      }
    int edges = 0;
    for (int y = 0; y < kHeight; ++y)
      if (stretchOf(y).start != stretchOf(y).end) edges += 2;
    // Chance blurs an edge by less than a column on average; a decoder that put the edge in
    // the wrong column would add one at every edge.
    EXPECT_LT(blurred, edges * GetParam().blurPerEdge);
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, SyntheticStereogram,
                         ::testing::Values(Palette{2, 6, 1.4}, Palette{16, 2, 0.4}),
                         [](const auto& palette) {
                           return std::to_string(palette.param.colours) + "colours";
                         });

TEST(DepthMap, FlatStretchesFitEveryShiftAndAreAmbiguous) {
  std::vector<std::uint32_t> pixels(std::size_t(kWidth) * 3, 0x555555);
  // Row 1 flat but for one dot: what lies away from the dot still fits every shift.
  pixels[kWidth + 300] = 0xFFFFFF;
  // Row 2 flat but for two dots exactly one period apart, as the guide marks are.
  pixels[2 * kWidth + 300] = pixels[2 * kWidth + 300 + kPeriod] = 0xFFFFFF;
  const DepthMap map = findShifts(pixels, kWidth, 3, searchNear(kPeriod));
  for (int x = 0; x < kWidth - kPeriod; ++x) {
    EXPECT_EQ(map.at(x, 0), kAmbiguous) << x;
    // No stretch can hold the dot at both ends, so every stretch is flat, and the dot itself
    // repeats at no shift.
    EXPECT_EQ(map.at(x, 1), x == 300 ? kNoRepeat : kAmbiguous) << x;
    // Between the pair's partners only the period repeats with a change inside.
    const bool betweenPartners = x > 300 - kPeriod && x < 300 + kPeriod;
    const int pairExpected = x == 300 + kPeriod ? kNoRepeat
                             : betweenPartners  ? kPeriod
                                                : kAmbiguous;
    EXPECT_EQ(map.at(x, 2), pairExpected) << x;
  }
}

TEST(DepthMap, PixelsThatRepeatAtNoShiftInTheRangeAreNoRepeat) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> pixels(std::size_t(kWidth) * 8);
  for (auto& pixel : pixels) pixel = random() & 0xFF;
  // A true repeat, but outside the searched range.
  for (int x = kWidth - 1; x >= 0; --x)
    if (x + 40 < kWidth)
      pixels[std::size_t(7) * kWidth + x] = pixels[std::size_t(7) * kWidth + x + 40];
  const DepthMap map = findShifts(pixels, kWidth, 8, searchNear(kPeriod));
  for (int value : map.shifts) EXPECT_EQ(value, kNoRepeat);

  const DepthMap near40 = findShifts(pixels, kWidth, 8, {35, 45, 12});
  for (int x = 0; x < kWidth - 45; ++x) EXPECT_EQ(near40.at(x, 7), 40) << x;
}

TEST(DepthMap, RunsShorterThanTheWindowAreTakenForChance) {
  // Period 100 everywhere, but the colours repeat at 95 across just 11 columns of row 0.
  std::mt19937 random(3);
  std::vector<std::uint32_t> pixels(kWidth);
  for (int x = kWidth - 1; x >= 0; --x) {
    const int shift = x >= 200 && x < 211 ? 95 : 100;
    pixels[x] = x + shift < kWidth ? pixels[x + shift] : random() & 0xFFFF;
  }
  for (int window : {11, 12}) {
    SCOPED_TRACE(window);
    const DepthMap map = findShifts(pixels, kWidth, 1, {90, 100, window});
    for (int x = 200; x < 211; ++x) EXPECT_EQ(map.at(x, 0), window == 11 ? 95 : kNoRepeat) << x;
    EXPECT_EQ(map.at(150, 0), 100);
  }
}

TEST(DepthMap, IndexedImagesCompareIndicesNotTheirColours) {
  // Entries 1 and 2 show the same grey, as the monochrome EGA palette's do.
  base::IndexedImage image;
  image.width = 300;
  image.height = 1;
  image.palette = {{0, 0, 0}, {0xAA, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA}};
  std::mt19937 random(5);
  image.pixels.resize(300);
  for (int x = 299; x >= 0; --x)
    image.pixels[x] = x + 50 < 300 ? image.pixels[x + 50] : std::uint8_t(random() % 3);
  // Entry 2 where a repeat at 50 needs entry 1, or the other way round: the same colour, but
  // another pixel value.
  int changed = 120;
  while (image.pixels[changed] == 0) ++changed;
  image.pixels[changed] = image.pixels[changed] == 1 ? 2 : 1;
  const DepthMap map = findShifts(image, {45, 55, 12});
  EXPECT_NE(map.at(changed - 50, 0), 50);
  EXPECT_NE(map.at(changed, 0), 50);
  EXPECT_EQ(map.at(20, 0), 50);

  base::RgbImage rgb{300, 1, {}};
  for (std::uint8_t index : image.pixels) rgb.pixels.push_back(index == 0 ? 0 : 0xAAAAAA);
  const DepthMap byColour = findShifts(rgb, {45, 55, 12});
  EXPECT_EQ(byColour.at(changed - 50, 0), 50);
  EXPECT_EQ(byColour.at(changed, 0), 50);
}

}  // namespace
}  // namespace zelvane::analysis
