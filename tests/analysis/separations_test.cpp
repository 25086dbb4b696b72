#include "analysis/separations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "tests/analysis/depth_stereogram.h"

namespace zelvane::analysis {
namespace {

using tests::DepthScene;

struct SceneCase {
  const char* name;
  DepthScene scene;
  int smallest, largest;  // the separations the scene holds
  // Separations within this of the truth count as read right: a slope's are fractions.
  int tolerance;
};

constexpr int kW = 800;
constexpr int kH = 120;

double levels(int x, int) {
  // Far at the sides, then three steps nearer and back, as a stair seen from the front.
  static const double kLevels[] = {120, 112, 104, 96, 104, 112, 120};
  return kLevels[std::min(x * 7 / kW, 6)];
}
double ramp(int x, int) {
  return 120.0 - 24.0 * x / (kW - 1);
}
double square(int x, int y) {
  return x >= 300 && x < 500 && y >= 30 && y < 90 ? 100 : 120;
}

// How far from x the truth changes by more than the tolerance, within reach columns.
bool nearAnEdge(const DepthScene& scene, int x, int y, int reach, int tolerance) {
  const double here = scene.separation(x, y);
  for (int k = std::max(0, x - reach); k <= std::min(scene.width - 1, x + reach); ++k)
    for (int j = std::max(0, y - 1); j <= std::min(scene.height - 1, y + 1); ++j)
      if (std::abs(scene.separation(k, j) - here) > tolerance) return true;
  return false;
}

TEST(Separations, ReadBackEachPixelsSeparationOfFlatLevelsSlopesAndEdges) {
  const SceneCase cases[] = {
      {"levels", {kW, kH, levels}, 96, 120, 0},
      {"ramp", {kW, kH, ramp}, 96, 120, 1},
      {"square", {kW, kH, square}, 100, 120, 0},
      // Nearer is wider for crossed eyes: the far sides are the narrowest.
      {"crossed levels", {kW, kH, [](int x, int y) { return 216 - levels(x, y); }}, 96, 120, 0},
  };
  for (const SceneCase& c : cases)
    for (const int colours : {2, 16}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(colours) + " colours");
      const std::vector<std::uint32_t> picture = tests::symmetricStereogram(c.scene, colours, 7);
      const auto range = findSeparationRange(picture, kW, kH);
      ASSERT_TRUE(range);
      EXPECT_LE(range->smallest, c.smallest);
      EXPECT_GE(range->smallest, c.smallest - 4);
      EXPECT_GE(range->largest, c.largest);
      EXPECT_LT(range->largest, 2 * c.smallest);
      const SeparationMap map = readSeparations(picture, kW, kH, *range);
      ASSERT_EQ(map.separations.size(), picture.size());
      // Judged away from the sides, which have no pairs, and from the edges, which chance moves
      // by a few columns.
      int judged = 0, read = 0, right = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 70; x < kW - 70; ++x) {
          if (nearAnEdge(c.scene, x, y, 12, c.tolerance)) continue;
          const int found = map.at(x, y);
          ++judged;
          read += found != 0;
          right += found != 0 && std::abs(found - c.scene.separation(x, y)) <= c.tolerance + 0.5;
        }
      EXPECT_GT(read, judged * 9 / 10);
      EXPECT_GT(right, read * 995 / 1000);
      // Nothing is found where no pair can be.
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < c.smallest / 2 - 1; ++x) ASSERT_EQ(map.at(x, y), 0) << x << ", " << y;
    }
}

TEST(Separations, NoiseAndPlainPicturesHoldNone) {
  for (const int width : {kW, 3000})
    for (const int colours : {1, 2, 256}) {
      SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(colours) + " colours");
      std::mt19937 random(3);
      std::vector<std::uint32_t> picture(std::size_t(width) * 40);
      for (std::uint32_t& pixel : picture) pixel = random() % colours;
      EXPECT_FALSE(findSeparationRange(picture, width, 40));
    }
  EXPECT_FALSE(findSeparationRange(std::vector<std::uint32_t>(40 * 8), 40, 8));
  EXPECT_FALSE(findSeparationRange(std::vector<std::uint32_t>(), 0, 0));
}

}  // namespace
}  // namespace zelvane::analysis
