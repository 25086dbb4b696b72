// zelvane-reveal on stereograms of any depth: the separations read back as greys, near white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "files/png/png_write.h"
#include "tests/analysis/depth_stereogram.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::tests {
namespace {

const std::string kReveal = ZELVANE_REVEAL_EXE;
const std::string kMake = ZELVANE_MAKE_EXE;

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
                     int colours, const std::vector<base::PngText>& notes = {}) {
  const DepthScene scene{kW, kH, [&](int x, int y) {
                           const double n = nearness(x, y);
                           return crossEyed ? kNear + n * (kFar - kNear)
                                            : kFar - n * (kFar - kNear);
                         }};
  const std::vector<std::uint32_t> pixels = symmetricStereogram(scene, colours, 11);
  base::IndexedImage image{kW, kH, {}, {}};
  std::map<std::uint32_t, std::uint8_t> entries;
  for (const std::uint32_t colour : pixels) {
    auto [at, added] = entries.try_emplace(colour, std::uint8_t(entries.size()));
    if (added)
      image.palette.push_back(
          {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
    image.pixels.push_back(at->second);
  }
  files::png::PngOptions options;
  options.texts = notes;
  ASSERT_EQ(reasonOf(files::png::writePng(path.string(), image, options)), "");
}

// The separation of each pixel's pair where the scene is seen the given way.
double separationOf(const Scene& nearness, bool crossEyed, int x, int y) {
  const double n = nearness(x, y);
  return crossEyed ? kNear + n * (kFar - kNear) : kFar - n * (kFar - kNear);
}

// Within reach of a change of separation the pairs of the two sides cross, and chance moves
// where one ends by a few columns.
bool nearAChange(const Scene& separation, int x, int y) {
  const double here = separation(x, y);
  for (int k = std::max(0, x - 14); k <= std::min(kW - 1, x + 14); ++k)
    for (int j = std::max(0, y - 2); j <= std::min(kH - 1, y + 2); ++j)
      if (std::abs(separation(k, j) - here) > 1) return true;
  return false;
}

// Runs zelvane-reveal on picture and holds what it says and writes to the separations the
// picture has: its separations found to within one (a slope's ends are not a whole column
// wide), the nearest named, and each pixel's grey from 64 at the farthest separation found to
// 255 at the nearest, within a step of grey.
void expectDepthsRead(const TempFolder& folder, const std::string& picture, const Scene& separation,
                      bool crossEyed, int smallestHeld, int largestHeld, const std::string& made) {
  const ToolRun run = runTool(kReveal, {"-o", "revealed.png", picture}, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  int smallest = 0, largest = 0, nearest = 0, length = 0;
  char seen[8] = {};
  ASSERT_EQ(std::sscanf(run.out.c_str(),
                        "revealed.png: 800 x 300, a depth picture, separations %d to %d, "
                        "nearest %d (%5[a-z]-eyed%n",
                        &smallest, &largest, &nearest, seen, &length),
            4)
      << run.out;
  EXPECT_NEAR(smallest, smallestHeld, 1);
  EXPECT_NEAR(largest, largestHeld, 1);
  EXPECT_EQ(nearest, crossEyed ? largest : smallest);
  EXPECT_STREQ(seen, crossEyed ? "cross" : "wall");
  // Which way it is seen, and what told: the notes where there are any.
  const std::string told = run.out.substr(std::size_t(length));
  if (made.empty())
    EXPECT_TRUE(told == ", by the far plane about its edges)\n" ||
                told == ", the usual way: nothing in it tells)\n")
        << told;
  else
    EXPECT_EQ(told, ", as its notes say)" + made + "\n");
  const base::RgbImage revealed = readPicture((folder.path() / "revealed.png").string());
  ASSERT_EQ(revealed.width, kW);
  ASSERT_EQ(revealed.height, kH);

  const double step = 191.0 / std::max(largest - smallest, 1);
  auto greyOf = [&](double s) {
    const double fromFar = crossEyed ? s - smallest : largest - s;
    return std::clamp(64 + fromFar * step, 64.0, 255.0);
  };
  int judged = 0, read = 0, right = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 70; x < kW - 70; ++x) {
      const std::uint32_t pixel = revealed.pixels[std::size_t(y) * kW + x];
      ASSERT_TRUE((pixel & 0xFF) == (pixel >> 8 & 0xFF) && (pixel & 0xFF) == pixel >> 16);
      if (nearAChange(separation, x, y)) continue;
      ++judged;
      if (pixel == 0) continue;
      ++read;
      right += std::abs(int(pixel & 0xFF) - greyOf(separation(x, y))) <= step + 1;
    }
  EXPECT_GT(read, judged * 9 / 10);
  EXPECT_GT(right, read * 99 / 100);
  // The sides have no pairs, and are black.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(revealed.pixels[std::size_t(y) * kW + x], 0u);
}

struct DepthCase {
  const char* name;
  Scene nearness;
  bool crossEyed;
  int colours;
  std::vector<base::PngText> notes;
  int smallest, largest;  // the separations it holds where pairs can be
};

TEST(RevealDepth, ReadsEachSeparationBackAsAGreyNearWhiteFarDark) {
  const std::vector<base::PngText> crossedNote = {{"Zelvane:separations", "far 96 near 120"},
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
    const Scene separation = [&](int x, int y) {
      return separationOf(c.nearness, c.crossEyed, x, y);
    };
    expectDepthsRead(folder, "depth.png", separation, c.crossEyed, c.smallest, c.largest,
                     c.notes.empty() ? "" : "; made with seed 4000000000");
  }
}

// zelvane-make's own pictures of depth maps, with its far and near planes at 96 dpi for eyes
// 63.5 mm apart and a depth of field of a third (Thimbleby, Inglis and Witten's geometry).
TEST(RevealDepth, ReadsZelvaneMakesPicturesBackToTheirDepthMaps) {
  const double eyes = 63.5 * 96 / 25.4;
  auto makersSeparation = [eyes](double nearness) {
    const double mu = 1.0 / 3;
    return (1 - mu * nearness) * eyes / (2 - mu * nearness);
  };
  struct MakeCase {
    const char* name;
    Scene nearness;
    bool crossEyed;
    const char* dots;
  };
  const MakeCase cases[] = {
      {"stairs", stairs, false, "bw"},
      {"raised square", raisedSquare, true, "bw"},
      {"slope", slope, false, "colour"},
      {"slope", slope, true, "grey"},
  };
  TempFolder folder;
  for (const MakeCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.crossEyed ? ", cross-eyed, " : ", wall-eyed, ") + c.dots);
    base::IndexedImage map{kW, kH, {}, {}};
    for (int i = 0; i < 256; ++i)
      map.palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        map.pixels.push_back(std::uint8_t(std::lround(255 * c.nearness(x, y))));
    ASSERT_EQ(reasonOf(files::png::writePng((folder.path() / "map.png").string(), map)), "");
    // Whole pixels: the reader tells whole separations apart, and a finer one shows as a
    // mixture of two.
    std::vector<std::string> make = {"--depth",    "map.png",      "--dots",  c.dots,
                                     "--no-marks", "--oversample", "1",       "--seed",
                                     "5",          "-o",           "made.png"};
    if (c.crossEyed) make.push_back("--cross-eyed");
    const ToolRun made = runTool(kMake, make, folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    // The nearness the map holds, as the maker reads its eight bits.
    const Scene separation = [&](int x, int y) {
      const double n = std::lround(255 * c.nearness(x, y)) / 255.0;
      return makersSeparation(c.crossEyed ? 1 - n : n);
    };
    expectDepthsRead(folder, "made.png", separation, c.crossEyed,
                     int(std::lround(makersSeparation(1))), int(std::lround(makersSeparation(0))),
                     "; made with seed 5");
  }
}

}  // namespace
}  // namespace zelvane::tests
