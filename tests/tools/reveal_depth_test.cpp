// zelvane-reveal on stereograms of any depth: the separations read back as greys, near white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "files/png_write.h"
#include "tests/analysis/depth_stereogram.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::testing {
namespace {

const std::string kReveal = ZELVANE_REVEAL_EXE;

constexpr int kW = 800;
constexpr int kH = 300;
constexpr int kFar = 120;  // for eyes that look through the picture; crossed eyes swap the two
constexpr int kNear = 96;

// Nearness, 0 on the far plane to 1 on the near one, of a few scenes; all but the slope seen
// across the whole picture stand on a far plane that frames them.
using Scene = std::function<double(int x, int y)>;
bool inside(int x, int y) {
  return x >= 150 && x < 650 && y >= 60 && y < 240;
}
// Three steps up from the plane, a third of the way each.
double stairs(int x, int y) {
  return inside(x, y) ? (1 + (x - 150) * 3 / 500) / 3.0 : 0;
}
double slope(int x, int y) {
  return inside(x, y) ? (x - 150) / 499.0 : 0;
}
double raisedSquare(int x, int y) {
  return x >= 300 && x < 500 && y >= 70 && y < 230 ? 1 : 0;
}
double slopeAcross(int x, int) {
  return x / double(kW - 1);
}

// The scene as a palette PNG, pairs linked by the symmetric rule.
void writeStereogram(const std::filesystem::path& path, const Scene& nearness, bool crossEyed,
                     int colours, const std::vector<platform::PngText>& notes = {}) {
  const DepthScene scene{kW, kH, [&](int x, int y) {
                           const double n = nearness(x, y);
                           return crossEyed ? kNear + n * (kFar - kNear)
                                            : kFar - n * (kFar - kNear);
                         }};
  const std::vector<std::uint32_t> pixels = symmetricStereogram(scene, colours, 11);
  platform::IndexedImage image{kW, kH, {}, {}};
  std::map<std::uint32_t, std::uint8_t> entries;
  for (const std::uint32_t colour : pixels) {
    auto [at, added] = entries.try_emplace(colour, std::uint8_t(entries.size()));
    if (added)
      image.palette.push_back(
          {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
    image.pixels.push_back(at->second);
  }
  platform::PngOptions options;
  options.texts = notes;
  ASSERT_EQ(reasonOf(platform::writePng(path.string(), image, options)), "");
}

// Within reach of a change of nearness the pairs of the two sides cross, and chance moves
// where one ends by a few columns.
bool nearAChange(const Scene& nearness, int x, int y) {
  const double here = nearness(x, y);
  for (int k = std::max(0, x - 14); k <= std::min(kW - 1, x + 14); ++k)
    for (int j = std::max(0, y - 2); j <= std::min(kH - 1, y + 2); ++j)
      if (std::abs(nearness(k, j) - here) > 0.05) return true;
  return false;
}

struct DepthCase {
  const char* name;
  Scene nearness;
  bool crossEyed;
  int colours;
  std::vector<platform::PngText> notes;
  int smallest, largest;  // the separations it holds where pairs can be
};

TEST(RevealDepth, ReadsEachSeparationBackAsAGreyNearWhiteFarDark) {
  const std::vector<platform::PngText> crossedNote = {{"Zelvane:separations", "far 96 near 120"},
                                                      {"Zelvane:seed", "4000000000"}};
  // Across the whole picture, the slope's ends lie in the sides that have no pairs.
  const int acrossFar = int(std::lround(kFar - 24.0 * 60 / (kW - 1)));
  const int acrossNear = int(std::lround(kNear + 24.0 * 60 / (kW - 1)));
  const DepthCase cases[] = {
      {"stairs", stairs, false, 2, {}, kNear, kFar},
      {"stairs", stairs, true, 2, {}, kNear, kFar},
      {"slope", slope, false, 16, {}, kNear, kFar},
      {"slope", slope, true, 2, {}, kNear, kFar},
      {"raised square", raisedSquare, false, 16, {}, kNear, kFar},
      {"raised square", raisedSquare, true, 2, {}, kNear, kFar},
      // Seen across the whole picture, the edges tell nothing of the far plane: zelvane-make's
      // note tells which way it is seen, and without one it is the usual way.
      {"slope across", slopeAcross, true, 2, crossedNote, acrossNear, acrossFar},
      {"slope across", slopeAcross, false, 2, {}, acrossNear, acrossFar},
  };
  TempFolder folder;
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.crossEyed ? ", cross-eyed" : ", wall-eyed") + ", " +
                 std::to_string(c.colours) + " colours");
    writeStereogram(folder.path() / "depth.png", c.nearness, c.crossEyed, c.colours, c.notes);
    const ToolRun run = runTool(kReveal, {"depth.png"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The separations the picture's readable columns hold, to the one: a slope's ends are
    // not a whole column wide, and across the picture they lie in its sides.
    int smallest = 0, largest = 0, nearest = 0, length = 0;
    char seen[8] = {};
    ASSERT_EQ(std::sscanf(run.out.c_str(),
                          "depth-revealed.png: 800 x 300, a depth picture, separations %d to %d, "
                          "nearest %d (%5[a-z]-eyed)%n",
                          &smallest, &largest, &nearest, seen, &length),
              4)
        << run.out;
    EXPECT_NEAR(smallest, c.smallest, 1);
    EXPECT_NEAR(largest, c.largest, 1);
    EXPECT_EQ(nearest, c.crossEyed ? largest : smallest);
    EXPECT_STREQ(seen, c.crossEyed ? "cross" : "wall");
    EXPECT_EQ(run.out.substr(std::size_t(length)),
              c.notes.empty() ? "\n" : "; made with seed 4000000000\n");
    const platform::RgbImage revealed =
        readPicture((folder.path() / "depth-revealed.png").string());
    ASSERT_EQ(revealed.width, kW);
    ASSERT_EQ(revealed.height, kH);

    // Grey from 64 at the farthest separation found to 255 at the nearest, evenly between; a
    // slope's pixels are read to the separation nearest, within a step of grey.
    const double step = 191.0 / (largest - smallest);
    auto greyOf = [&](double nearness) {
      const double separation =
          c.crossEyed ? kNear + nearness * (kFar - kNear) : kFar - nearness * (kFar - kNear);
      const double fromFar = c.crossEyed ? separation - smallest : largest - separation;
      return std::clamp(64 + fromFar * step, 64.0, 255.0);
    };
    int judged = 0, read = 0, right = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 70; x < kW - 70; ++x) {
        const std::uint32_t pixel = revealed.pixels[std::size_t(y) * kW + x];
        ASSERT_TRUE((pixel & 0xFF) == (pixel >> 8 & 0xFF) && (pixel & 0xFF) == pixel >> 16);
        if (nearAChange(c.nearness, x, y)) continue;
        ++judged;
        if (pixel == 0) continue;
        ++read;
        right += std::abs(int(pixel & 0xFF) - greyOf(c.nearness(x, y))) <= step + 1;
      }
    EXPECT_GT(read, judged * 9 / 10);
    EXPECT_GT(right, read * 99 / 100);
    // The sides have no pairs, and are black.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(revealed.pixels[std::size_t(y) * kW + x], 0u);
  }
}

}  // namespace
}  // namespace zelvane::testing
