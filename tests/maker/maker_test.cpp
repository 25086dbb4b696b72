// The maker's pictures read back: separations at each depth, links, textures, frames, seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "files/png/png_read.h"
#include "files/png/png_write.h"
#include "maker/picture.h"
#include "maker/png_sources.h"
#include "maker/text_depth.h"
#include "tests/harness.h"
#include "tests/installed.h"
#include "tests/maker/made_pictures.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::tests {
namespace {

using maker::Geometry;
using maker::PictureRequest;
using maker::Surface;

// The separation at which the pattern from x on repeats, when exactly one in [low, high]
// repeats it over `span` pixels; 0 when none or several do.
int separationAt(const base::RgbImage& image, int y, int x, int low, int high, int span = 16) {
  const std::uint32_t* row = image.pixels.data() + std::size_t(y) * image.width;
  int found = 0;
  for (int s = low; s <= high; ++s) {
    if (x + s + span > image.width) break;
    if (std::equal(row + x, row + x + span, row + x + s)) {
      if (found != 0) return 0;
      found = s;
    }
  }
  return found;
}

// The separation most pixels of a stretch of row y show, and how many of them show it.
std::pair<int, double> commonSeparation(const base::RgbImage& image, int y, int from, int to,
                                        const Geometry& geometry) {
  const int low = std::min(geometry.nearSeparation(), geometry.farSeparation()) - 3;
  const int high = std::max(geometry.nearSeparation(), geometry.farSeparation()) + 3;
  std::map<int, int> counts;
  for (int x = from; x < to; ++x) {
    // The link of a point at x spans it: its left end lies half a separation before it.
    for (int s = low; s <= high; ++s) {
      const int left = x - s / 2;
      if (left >= 0 && separationAt(image, y, left, low, high) == s) {
        ++counts[s];
        break;
      }
    }
  }
  const auto best = std::max_element(counts.begin(), counts.end(),
                                     [](auto& a, auto& b) { return a.second < b.second; });
  if (best == counts.end()) return {0, 0.0};
  return {best->first, double(best->second) / (to - from)};
}

struct LevelCase {
  const char* name;
  bool crossEyed;
  int mapScale;           // the depth map is this many times smaller than the picture
  bool farWhite = false;  // the map drawn white far, and read so
};

class FlatLevels : public ::testing::TestWithParam<LevelCase> {};

// Three flat levels read back at their own separations, in their order: nearer is narrower
// for eyes that look through the picture, wider for crossed eyes.
TEST_P(FlatLevels, ReadBackAtTheirSeparationsInOrder) {
  const LevelCase& c = GetParam();
  const int width = 720, height = 240;
  DepthMap map = flatMap(width / c.mapScale, height / c.mapScale);
  const int s = c.mapScale;
  map.fill(180 / s, 60 / s, 360 / s, 180 / s, 32768);
  map.fill(420 / s, 60 / s, 660 / s, 180 / s, 65535);
  PictureRequest r = request(width, height);
  r.viewing.crossEyed = c.crossEyed;
  if (c.farWhite) {
    for (std::uint16_t& level : map.levels) level = std::uint16_t(65535 - level);
    r.farWhite = true;
  }
  const base::RgbImage image = decode(make(r, Surface::dots(maker::Dots::BlackWhite), {map}));
  const Geometry geometry(r.viewing);

  const int expected[3] = {int(std::lround(geometry.separation(0.0f))),
                           int(std::lround(geometry.separation(32768 / 65535.0f))),
                           int(std::lround(geometry.separation(1.0f)))};
  // Well inside each level, where no link reaches across an edge.
  const int stretches[3][2] = {{64, 150}, {210, 330}, {450, 630}};
  int found[3];
  for (int level = 0; level < 3; ++level) {
    const auto [separation, share] =
        commonSeparation(image, 120, stretches[level][0], stretches[level][1], geometry);
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_EQ(separation, expected[level]);
    EXPECT_GT(share, 0.9);
    found[level] = separation;
  }
  if (c.crossEyed) {
    EXPECT_LT(found[0], found[1]);
    EXPECT_LT(found[1], found[2]);
  } else {
    EXPECT_GT(found[0], found[1]);
    EXPECT_GT(found[1], found[2]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Maker, FlatLevels,
    ::testing::Values(LevelCase{"wallEyed", false, 1}, LevelCase{"crossEyed", true, 1},
                      LevelCase{"scaledUp", false, 3}, LevelCase{"crossEyedScaledUp", true, 2},
                      LevelCase{"farWhite", false, 1, true}),
    [](const ::testing::TestParamInfo<LevelCase>& i) { return std::string(i.param.name); });

// Depth rows of every kind of edge: flat, steps up and down, slopes, noise.
std::vector<std::vector<float>> awkwardRows(int width) {
  std::vector<std::vector<float>> rows;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int kind = 0; kind < 5; ++kind) {
    std::vector<float> row(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      const float at = float(x) / width;
      row[std::size_t(x)] = kind == 0   ? 0.0f
                            : kind == 1 ? (at > 0.3f && at < 0.6f ? 1.0f : 0.0f)
                            : kind == 2 ? std::abs(std::sin(at * 9.0f))
                            : kind == 3 ? (x / 37 % 3) * 0.5f
                                        : unit(random);
    }
    rows.push_back(row);
  }
  return rows;
}

// Each pixel has at most one partner either side, the two ends agree, and every linked pair
// has one colour.
TEST(MakerLinks, NoPixelIsLinkedTwiceAndLinkedPixelsShareTheirColour) {
  const int width = 900;
  for (const bool crossEyed : {false, true}) {
    maker::Viewing viewing;
    viewing.crossEyed = crossEyed;
    const Geometry geometry(viewing);
    const Surface surface = Surface::dots(maker::Dots::Grey);
    int rowNumber = 0;
    for (const std::vector<float>& depth : awkwardRows(width)) {
      SCOPED_TRACE("row " + std::to_string(rowNumber) + (crossEyed ? " crossed" : ""));
      maker::RowLinks links;
      maker::linkRow(depth, rowNumber, geometry, links);
      std::vector<int> claims(std::size_t(width), 0);
      int linked = 0;
      for (int x = 0; x < width; ++x) {
        const int left = links.left[std::size_t(x)];
        ASSERT_LE(left, x);
        if (left == x) continue;
        ++linked;
        ++claims[std::size_t(left)];
        EXPECT_EQ(links.right[std::size_t(left)], x) << "at " << x;
      }
      for (int x = 0; x < width; ++x) {
        EXPECT_LE(claims[std::size_t(x)], 1) << "pixel " << x << " is linked twice";
        const int right = links.right[std::size_t(x)];
        if (right != x) {
          EXPECT_EQ(links.left[std::size_t(right)], x) << "at " << x;
        }
      }
      EXPECT_GT(linked, width / 10);

      maker::RowRandom random(1, 0, rowNumber);
      std::vector<std::uint8_t> dots(static_cast<std::size_t>(width));
      surface.randomDots(random, 1, dots);
      std::vector<std::uint8_t> colours(static_cast<std::size_t>(width));
      surface.colourRow(links, rowNumber, 1, width / 2, dots, colours);
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(colours[std::size_t(x)], colours[std::size_t(links.left[std::size_t(x)])]);
      ++rowNumber;
    }
  }
}

// The written picture keeps every link its depth makes, through the bands, the threads and
// A near box on the far plane, linked at whole pixels and at finer ones: a far point close
// enough to the box that the box stands in one eye's line of sight is linked by no pair, and
// every linked point sees both eyes. Worked out here in the scene's own coordinates: the
// picture at z = 0, the eyes `distance` in front, the far plane as far behind, the near plane a
// third of the way from it to the picture.
TEST(MakerLinks, NoPairLinksAPointOneEyeCannotSee) {
  for (const int oversample : {1, 2, 4}) {
    SCOPED_TRACE("oversampled " + std::to_string(oversample));
    maker::Viewing viewing;
    viewing.dpi *= oversample;
    const double eyes = viewing.eyesMm * viewing.dpi / 25.4, distance = 1000.0 * oversample;
    const double mu = viewing.depthOfField;
    auto zOf = [&](double nearness) { return -distance * (1 - mu * nearness); };
    const int width = 800 * oversample, boxFrom = 300 * oversample, boxTo = 400 * oversample;
    std::vector<float> nearness(std::size_t(width), 0.0f);
    std::fill(nearness.begin() + boxFrom, nearness.begin() + boxTo, 1.0f);
    auto sees = [&](int x, double eyeX) {
      // Along the line from the point to the eye, the surface stays behind it; a line that
      // grazes an edge still sees.
      const double z0 = zOf(nearness[std::size_t(x)]);
      const int step = eyeX < x ? -1 : 1;
      for (int at = x + step; at >= 0 && at < width && (at - x) * step <= (eyeX - x) * step;
           at += step) {
        const double line = z0 + (at - x) * (distance - z0) / (eyeX - x);
        if (zOf(nearness[std::size_t(at)]) > line + 1e-9 * distance) return false;
      }
      return true;
    };
    for (int y = 0; y < 2; ++y) {
      maker::RowLinks links;
      maker::linkRow(nearness, y, Geometry(viewing), links);
      int hiddenLinked = 0, seen = 0, seenLinked = 0;
      std::vector<bool> linkedPoint(std::size_t(width), false);
      for (int r = 0; r < width; ++r) {
        const int l = links.left[std::size_t(r)];
        if (l == r) continue;
        // The point lies midway, on the side the row's parity gives an odd pair.
        const int separation = r - l;
        linkedPoint[std::size_t(l + (separation + (separation & y)) / 2)] = true;
      }
      for (int x = int(eyes); x < width - int(eyes); ++x) {
        const bool visible = sees(x, x - eyes / 2) && sees(x, x + eyes / 2);
        if (!visible) {
          hiddenLinked += linkedPoint[std::size_t(x)];
        } else if (x < boxFrom - 30 * oversample || x >= boxTo + 30 * oversample ||
                   (x >= boxFrom + 5 * oversample && x < boxTo - 5 * oversample)) {
          ++seen;
          seenLinked += linkedPoint[std::size_t(x)];
        }
      }
      EXPECT_EQ(hiddenLinked, 0);
      EXPECT_GT(seenLinked, seen * 95 / 100);
    }
  }
}

// the PNG: each row made again from its depth links pixels of one colour.
TEST(MakerLinks, ThePictureKeepsEveryLinkOfItsDepth) {
  const int width = 640, height = 300;
  DepthMap map = flatMap(width, height);
  const std::vector<std::vector<float>> rows = awkwardRows(width);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      map.levels[std::size_t(y) * width + x] =
          std::uint16_t(std::lround(rows[std::size_t(y) % rows.size()][std::size_t(x)] * 65535));
  PictureRequest r = request(width, height);
  // At whole pixels, where the links made here are the picture's own.
  r.oversample = 1;
  const base::RgbImage image = decode(make(r, Surface::dots(maker::Dots::Colour), {map}));
  const Geometry geometry(r.viewing);
  int broken = 0;
  for (int y = 0; y < height; ++y) {
    std::vector<float> nearness(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
      nearness[std::size_t(x)] = float(map.levels[std::size_t(y) * width + x]) / 65535.0f;
    maker::RowLinks links;
    maker::linkRow(nearness, y, geometry, links);
    const std::uint32_t* row = image.pixels.data() + std::size_t(y) * width;
    for (int x = 0; x < width; ++x) broken += row[x] != row[links.left[std::size_t(x)]];
  }
  EXPECT_EQ(broken, 0);
}

std::set<std::uint32_t> coloursOf(const base::RgbImage& image) {
  return {image.pixels.begin(), image.pixels.end()};
}

// A PNG of the texture, written by the streaming writer as RGB, which the reader tests check
// against libpng.
std::vector<std::uint8_t> texturePng(const base::RgbImage& texture) {
  std::vector<std::uint8_t> bytes;
  files::png::PngStreamWriter writer([&](std::span<const std::uint8_t> part) {
    bytes.insert(bytes.end(), part.begin(), part.end());
    return base::Status();
  });
  files::png::PngStreamHeader header;
  header.width = texture.width;
  header.height = texture.height;
  header.colour = files::png::PngColour::Rgb;
  const std::size_t rowBytes = files::png::pngRowBytes(header);
  std::vector<std::uint8_t> stored(rowBytes * std::size_t(texture.height));
  for (int y = 0; y < texture.height; ++y)
    files::png::packRgbRow(
        {texture.pixels.data() + std::size_t(y) * texture.width, std::size_t(texture.width)},
        &stored[rowBytes * std::size_t(y)]);
  files::png::PngPiece piece;
  EXPECT_TRUE(files::png::deflatePiece(stored, 6, piece));
  EXPECT_TRUE(writer.begin(header));
  EXPECT_TRUE(writer.beginFrame());
  EXPECT_TRUE(writer.append(piece));
  EXPECT_TRUE(writer.endFrame());
  EXPECT_TRUE(writer.finish());
  return bytes;
}

// A texture of few colours as wide as the far plane's separation, at whole pixels: the picture
// shows its colours and no other, guide marks included. One of many colours and another size,
// filtered: either way the far plane repeats it at its separation, the tile seen as it is
// between the guide marks, each band of rows a tile high starting it elsewhere.
TEST(MakerTexture, RepeatsAtTheFarPlaneAndIsSeenAsItIsBetweenTheMarks) {
  struct Case {
    int colours, width, height, oversample;
  };
  const int far = Geometry(maker::Viewing{}).farSeparation();
  for (const Case& c : {Case{5, far, 62, 1}, Case{300, 47, 31, maker::kDefaultOversample}}) {
    SCOPED_TRACE(std::to_string(c.colours) + " colours, oversampled " +
                 std::to_string(c.oversample));
    const TempFolder folder;
    base::RgbImage texture{c.width, c.height, {}};
    std::mt19937 random(3);
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < c.colours; ++i) palette.push_back(random() & 0xFFFFFF);
    for (int i = 0; i < c.width * c.height; ++i)
      texture.pixels.push_back(palette[random() % c.colours]);
    folder.write("texture.png", texturePng(texture));

    PictureRequest r = request(600, 200);
    r.marks = true;
    r.oversample = c.oversample;
    const base::Result<maker::Tile> read =
        maker::readTexture((folder.path() / "texture.png").string(),
                           maker::tileWidthFor(r.viewing, r.oversample), r.height, r.oversample);
    ASSERT_TRUE(read) << read.error();
    const maker::Tile& tile = *read;
    ASSERT_EQ(tile.width, far * c.oversample);
    const Surface surface = Surface::texture(tile);
    EXPECT_EQ(surface.paletted(), c.colours <= 256);
    DepthMap map = flatMap(600, 200);
    map.fill(200, 150, 400, 200, 65535);
    const base::RgbImage image = decode(make(r, surface, {map}));
    if (surface.paletted()) {
      const std::set<std::uint32_t> allowed(palette.begin(), palette.end());
      for (const std::uint32_t colour : coloursOf(image))
        EXPECT_TRUE(allowed.count(colour)) << colour;
    }
    // Row 40 is all far, below the marks: the tile between the marks as it is, brought down
    // to picture pixels, and again and again either side.
    const std::uint32_t* row = image.pixels.data() + 40 * 600;
    for (int x = 0; x + far < 600; ++x) ASSERT_EQ(row[x], row[x + far]) << x;
    const int between = 300 - far / 2;
    const std::uint32_t* tileRow = tile.pixels.data() + std::size_t(40) * tile.width;
    for (int x = 0; x < far; ++x) {
      int sum[3] = {0, 0, 0};
      for (int i = 0; i < c.oversample; ++i)
        for (int k = 0; k < 3; ++k)
          sum[k] += int(tileRow[x * c.oversample + i] >> (16 - 8 * k) & 0xFF);
      const std::uint32_t mean = std::uint32_t((sum[0] + c.oversample / 2) / c.oversample) << 16 |
                                 std::uint32_t((sum[1] + c.oversample / 2) / c.oversample) << 8 |
                                 std::uint32_t((sum[2] + c.oversample / 2) / c.oversample);
      ASSERT_EQ(row[between + x], mean) << x;
    }
    // A tile's height further down, the same tile row starts elsewhere.
    ASSERT_LT(40 + tile.height, 150);
    const std::uint32_t* below = row + 600 * tile.height;
    EXPECT_FALSE(std::equal(row, row + 600, below));
  }
}

// A texture smaller or larger than the far plane's separation is filtered to it: a smooth
// texture stays smooth, across the place where it repeats too, with no blocks of nearest
// pixels and no seam.
TEST(MakerTexture, IsFilteredToItsWidthWithoutBlocksOrSeams) {
  const int tileWidth = 480;
  for (const int width : {16, 1920}) {
    SCOPED_TRACE(std::to_string(width) + " pixels wide");
    const TempFolder folder;
    base::RgbImage texture{width, 8, {}};
    for (int y = 0; y < texture.height; ++y)
      for (int x = 0; x < width; ++x) {
        const auto grey = std::uint32_t(std::lround(127.5 + 127 * std::sin(6.2831853 * x / width)));
        texture.pixels.push_back(grey << 16 | grey << 8 | grey);
      }
    folder.write("texture.png", texturePng(texture));
    const base::Result<maker::Tile> tile =
        maker::readTexture((folder.path() / "texture.png").string(), tileWidth, 100, 4);
    ASSERT_TRUE(tile) << tile.error();
    ASSERT_EQ(tile->width, tileWidth);
    EXPECT_DOUBLE_EQ(tile->scale, 120.0 / width);
    int steepest = 0;
    for (int x = 0; x < tileWidth; ++x) {
      const int here = int(tile->pixels[std::size_t(x)] & 0xFF);
      const int next = int(tile->pixels[std::size_t((x + 1) % tileWidth)] & 0xFF);
      steepest = std::max(steepest, std::abs(next - here));
    }
    // The sine climbs at most 127 * 2 pi / 480 = 1.7 a pixel; nearest pixels of 16 would
    // climb 50 at once.
    EXPECT_LE(steepest, 3);
  }
}

// The frames of an animated PNG as plain PNG files of their own.
std::vector<std::vector<std::uint8_t>> framesOf(const std::vector<std::uint8_t>& apng,
                                                int& delayMs) {
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(apng[at]) << 24 | std::uint32_t(apng[at + 1]) << 16 |
           std::uint32_t(apng[at + 2]) << 8 | apng[at + 3];
  };
  std::vector<std::uint8_t> head;  // IHDR and PLTE, as chunks
  std::vector<std::vector<std::uint8_t>> data;
  for (std::size_t at = 8; at + 12 <= apng.size();) {
    const std::uint32_t length = be32(at);
    const std::string type(apng.begin() + at + 4, apng.begin() + at + 8);
    const auto body = apng.begin() + std::ptrdiff_t(at) + 8;
    if (type == "IHDR" || type == "PLTE")
      head.insert(head.end(), apng.begin() + at, body + length + 4);
    if (type == "fcTL") {
      data.emplace_back();
      delayMs = int(apng[at + 8 + 20] << 8 | apng[at + 8 + 21]);
    }
    if (type == "IDAT") data.back().insert(data.back().end(), body, body + length);
    if (type == "fdAT") data.back().insert(data.back().end(), body + 4, body + length);
    at += 12 + length;
  }
  std::vector<std::vector<std::uint8_t>> frames;
  for (const auto& stream : data) {
    CraftedPng png;
    png.raw(head).chunk("IDAT", stream).end();
    frames.push_back(png.bytes());
  }
  return frames;
}

// Each frame of an animation shows its own depth map: the near box where that map has it.
TEST(MakerFrames, EachFrameFollowsItsMap) {
  const int width = 720, height = 200;
  DepthMap left = flatMap(width, height), right = flatMap(width, height);
  left.fill(150, 0, 330, height, 65535);
  right.fill(420, 0, 600, height, 65535);
  PictureRequest r = request(width, height);
  r.frameDelayMs = 250;
  const std::vector<std::uint8_t> apng =
      make(r, Surface::dots(maker::Dots::BlackWhite), {left, right, left});
  const TempFolder folder;
  folder.write("animation.png", apng);
  const ToolRun check = runTool(ZELVANE_PNGCHECK, {"animation.png"}, folder.path());
  EXPECT_EQ(check.status, 0) << check.out;
  int delayMs = 0;
  const auto frames = framesOf(apng, delayMs);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(delayMs, 250);
  const Geometry geometry(r.viewing);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const base::RgbImage image = decode(frames[f]);
    const bool leftNear = f != 1;
    EXPECT_EQ(commonSeparation(image, 100, 200, 280, geometry).first,
              leftNear ? geometry.nearSeparation() : geometry.farSeparation());
    EXPECT_EQ(commonSeparation(image, 100, 470, 550, geometry).first,
              leftNear ? geometry.farSeparation() : geometry.nearSeparation());
  }
}

// An animation's dots stay where its depth does: frames of one map are the same picture, and
// a box that moves left of the middle leaves everything right of its links as it was, the
// dots spreading out from the middle. Fresh dots for each frame change about half of each.
TEST(MakerFrames, DotsStayWhereTheDepthDoesNotChange) {
  const int width = 720, height = 120;
  DepthMap here = flatMap(width, height), there = flatMap(width, height);
  here.fill(120, 20, 200, 100, 65535);
  there.fill(160, 20, 240, 100, 65535);
  for (const bool fresh : {false, true}) {
    SCOPED_TRACE(fresh ? "fresh dots" : "steady dots");
    PictureRequest r = request(width, height);
    r.freshDots = fresh;
    const Surface surface = Surface::dots(maker::Dots::BlackWhite);
    int delayMs = 0;
    const auto frames = framesOf(make(r, surface, {here, here, there}), delayMs);
    ASSERT_EQ(frames.size(), 3u);
    const base::RgbImage first = decode(frames[0]), again = decode(frames[1]),
                         moved = decode(frames[2]);
    // Right of where the box's links reach, at most half a far separation past it.
    int same = 0, sameRight = 0, right = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t at = std::size_t(y) * width + x;
        same += first.pixels[at] == again.pixels[at];
        if (x >= 240 + 60) {
          ++right;
          sameRight += first.pixels[at] == moved.pixels[at];
        }
      }
    if (fresh) {
      EXPECT_LT(same, width * height * 6 / 10);
      EXPECT_LT(sameRight, right * 6 / 10);
    } else {
      EXPECT_EQ(same, width * height);
      EXPECT_EQ(sameRight, right);
    }
  }
}

// Text stands at the near plane in its strokes and on the far one around them, with edges
// that slope between; each line stands under the one before, the whole as large as fits.
TEST(MakerText, LinesRiseToTheNearPlaneWithSoftEdges) {
  base::Result<std::unique_ptr<maker::DepthRows>> text =
      maker::textDepth("I\nI", maker::kDefaultFont, {300, 600, 0, 0});
  ASSERT_TRUE(text) << text.error();
  maker::DepthRows& rows = **text;
  ASSERT_EQ(rows.width(), 300);
  ASSERT_EQ(rows.height(), 600);
  std::vector<std::uint16_t> row(300);
  int runs = 0, nearRows = 0, sloping = 0;
  bool inRun = false;
  for (int y = 0; y < rows.height(); ++y) {
    ASSERT_TRUE(rows.readRow(row));
    EXPECT_EQ(row[0], 0) << y;
    EXPECT_EQ(row[299], 0) << y;
    const bool near = row[150] == 65535;
    nearRows += near;
    runs += near && !inRun;
    inRun = near;
    sloping += int(
        std::count_if(row.begin(), row.end(), [](std::uint16_t v) { return v > 0 && v < 65535; }));
  }
  EXPECT_EQ(runs, 2);
  // Two capital I's stacked fill most of the height: four fifths of it, less the gap.
  EXPECT_GT(nearRows, 300);
  EXPECT_GT(sloping, 2000);

  // A picture larger than the text needs: the text is made smaller and enlarged with the depth.
  text = maker::textDepth("wide", maker::kDefaultFont, {8000, 1000, 120, 0});
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ((*text)->width(), 2048);
  EXPECT_EQ((*text)->height(), 256);
}

// Text stands inside the width that can show depth, half a far separation and a quarter more
// in from each side, soft edges and all, at any picture size and at a size given as long as it
// fits: one that does not is made smaller.
TEST(MakerText, StaysInsideTheWidthThatCanShowDepth) {
  struct Case {
    const char* text;
    int width, height, sizePx;
    bool fills;  // the linkable width, nearly: as large as fits is as wide as it may be
    bool shrunk;
  };
  const Case kCases[] = {
      {"Zelvane\nmakes 3D!", 960, 400, 0, true, false},
      {"W", 400, 1000, 0, true, false},
      {"Hello", 3000, 500, 0, false, false},  // as tall as it may be first
      {"Hello", 1920, 1080, 100, false, false},
      {"Hello", 1920, 1080, 2000, true, true},
  };
  const int far = Geometry(maker::Viewing{}).farSeparation();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + " at " + std::to_string(c.sizePx));
    int made = 0;
    base::Result<std::unique_ptr<maker::DepthRows>> text =
        maker::textDepth(c.text, maker::kDefaultFont, {c.width, c.height, far, c.sizePx}, &made);
    ASSERT_TRUE(text) << text.error();
    maker::DepthRows& rows = **text;
    std::vector<std::uint16_t> row(std::size_t(rows.width()));
    int first = rows.width(), last = -1;
    for (int y = 0; y < rows.height(); ++y) {
      ASSERT_TRUE(rows.readRow(row));
      for (int x = 0; x < rows.width(); ++x)
        if (row[std::size_t(x)] != 0) first = std::min(first, x), last = std::max(last, x);
    }
    ASSERT_LE(first, last);
    // The map's columns as the picture's: the map may be smaller, and is enlarged.
    const double scale = double(c.width) / rows.width();
    const double left = first * scale, right = (last + 1) * scale;
    const double margin = far / 2.0 + far / 4.0;
    EXPECT_GE(left, margin - scale);
    EXPECT_LE(right, c.width - margin + scale);
    if (c.fills) {
      EXPECT_GT(right - left, (c.width - 2 * margin) * 0.9);
    }
    if (c.sizePx != 0) {
      EXPECT_EQ(made < c.sizePx, c.shrunk) << made;
      if (!c.shrunk) {
        EXPECT_NEAR(made, c.sizePx, 1);
      }
    }
  }
}

// A character the font lacks is drawn from an installed font that has it (DejaVu has no
// Japanese; Droid Sans Fallback, which the tests install, has); one that no installed font has
// is an error that names it.
TEST(MakerText, CharactersTheFontLacksComeFromAnotherFont) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"))
    ZELVANE_NOT_INSTALLED("fonts-droid-fallback");
  // The stroke down the middle of the ideograph for "book": an empty box has none there.
  base::Result<std::unique_ptr<maker::DepthRows>> text =
      maker::textDepth("\xe6\x9c\xac", maker::kDefaultFont, {400, 400, 120, 0});
  ASSERT_TRUE(text) << text.error();
  std::vector<std::uint16_t> row(std::size_t((*text)->width()));
  int raised = 0;
  for (int y = 0; y < (*text)->height(); ++y) {
    ASSERT_TRUE((*text)->readRow(row));
    raised += row[row.size() / 2] > 32768;
  }
  EXPECT_GT(raised, (*text)->height() / 2);

  text = maker::textDepth("A\xf4\x8f\xbf\xbd", maker::kDefaultFont, {600, 300, 120, 0});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "no installed font has the character U+10FFFD");
}

// Text is shaped: Arabic letters join. The same letters kept apart by zero-width non-joiners,
// which draw nothing themselves, show their lone forms and make another picture.
TEST(MakerText, ArabicLettersJoin) {
  auto depthOf = [](const std::string& text) {
    base::Result<std::unique_ptr<maker::DepthRows>> rows =
        maker::textDepth(text, maker::kDefaultFont, {600, 300, 120, 0});
    EXPECT_TRUE(rows) << rows.error();
    std::vector<std::uint16_t> all;
    if (!rows) return all;
    std::vector<std::uint16_t> row(std::size_t((*rows)->width()));
    for (int y = 0; y < (*rows)->height(); ++y) {
      EXPECT_TRUE((*rows)->readRow(row));
      all.insert(all.end(), row.begin(), row.end());
    }
    return all;
  };
  auto differing = [](const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      count += std::abs(int(a[i]) - int(b[i])) > 16384;
    return double(count) / double(a.size());
  };
  const std::string word = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";  // salaam
  const std::string apart = "\xd8\xb3\xe2\x80\x8c\xd9\x84\xe2\x80\x8c\xd8\xa7\xe2\x80\x8c\xd9\x85";
  const std::vector<std::uint16_t> joined = depthOf(word);
  ASSERT_FALSE(joined.empty());
  EXPECT_GT(differing(joined, depthOf(apart)), 0.01);
}

// Text that is not UTF-8 is refused with a reason, whatever is wrong with it.
TEST(MakerText, RefusesTextThatIsNotUtf8) {
  for (const std::string bad :
       {"A\xc3", "A\xc0\xa0", "A\xed\xa0\x80", "A\xf4\x90\x80\x80", "A\xff"}) {
    const base::Result<std::unique_ptr<maker::DepthRows>> text =
        maker::textDepth(bad, maker::kDefaultFont, {300, 200, 0, 0});
    ASSERT_FALSE(text) << bad;
    EXPECT_EQ(text.error(), "the text is not UTF-8") << bad;
  }
  EXPECT_TRUE(maker::textDepth("Gr\xc3\xbc\xc3\x9f", maker::kDefaultFont, {300, 200, 0, 0}));
}

// A square map, near all over, in a picture three times as wide: kept whole and square in
// the middle with far sides (contain), or filling the picture (cover, stretch). And a wide map
// in a square picture keeps its shape between far bands above and below.
TEST(MakerFit, AMapOfAnotherShapeKeepsItsShapeUnlessStretched) {
  struct Case {
    maker::Fit fit;
    int mapWidth, mapHeight, width, height;
    bool sidesNear, bandsNear;  // left and right of the middle third; above and below it
  };
  const Case kCases[] = {
      {maker::Fit::Contain, 60, 60, 720, 240, false, true},
      {maker::Fit::Cover, 60, 60, 720, 240, true, true},
      {maker::Fit::Stretch, 60, 60, 720, 240, true, true},
      {maker::Fit::Contain, 300, 100, 720, 720, true, false},
      {maker::Fit::Cover, 300, 100, 720, 720, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(int(c.fit)) + ": " + std::to_string(c.mapWidth) + "x" +
                 std::to_string(c.mapHeight) + " in " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    DepthMap map = flatMap(c.mapWidth, c.mapHeight);
    map.fill(0, 0, c.mapWidth, c.mapHeight, 65535);
    PictureRequest r = request(c.width, c.height);
    r.fit = c.fit;
    const base::RgbImage image = decode(make(r, Surface::dots(maker::Dots::BlackWhite), {map}));
    const Geometry geometry(r.viewing);
    const int near = geometry.nearSeparation(), far = geometry.farSeparation();
    auto at = [&](int y, int from, int to) {
      return commonSeparation(image, y, from, to, geometry);
    };
    const int middle = c.height / 2;
    // Well inside each part, where no link reaches across an edge.
    EXPECT_EQ(at(middle, c.width / 2 - 40, c.width / 2 + 40).first, near);
    EXPECT_EQ(at(middle, 70, 150).first, c.sidesNear ? near : far);
    EXPECT_EQ(at(middle, c.width - 150, c.width - 70).first, c.sidesNear ? near : far);
    EXPECT_EQ(at(c.height / 6 - 20, c.width / 2 - 40, c.width / 2 + 40).first,
              c.bandsNear ? near : far);
  }
}

// Depth maps and textures as JPEG files: read as PNG files are, their size checked before any
// is made, a file that ends early or is no JPEG after all refused with one line naming it.
TEST(MakerSources, JpegFilesAreReadAsPngFilesAre) {
  const TempFolder folder;
  base::RgbImage map{320, 160, {}};
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x)
      map.pixels.push_back(x >= 100 && x < 220 ? 0xFFFFFF : x < 50 ? 0x808080 : 0);
  const std::vector<std::uint8_t> grey = jpegOf(map, true);
  folder.write("map.jpg", grey);
  folder.write("colour.jpg", jpegOf(map, false));
  folder.write("cut.jpg", {grey.begin(), grey.begin() + std::ptrdiff_t(grey.size() / 2)});
  // The frame's stated height made 20000.
  std::vector<std::uint8_t> huge = grey;
  for (std::size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 20000 >> 8;
      huge[i + 6] = 20000 & 0xFF;
      break;
    }
  folder.write("huge.jpg", huge);
  folder.write("fake.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x01});

  for (const char* name : {"map.jpg", "colour.jpg"}) {
    SCOPED_TRACE(name);
    base::Result<std::unique_ptr<maker::DepthRows>> rows =
        maker::openDepthMap((folder.path() / name).string());
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ((*rows)->width(), 320);
    ASSERT_EQ((*rows)->height(), 160);
    std::vector<std::uint16_t> row(320);
    for (int y = 0; y < 160; ++y) ASSERT_TRUE((*rows)->readRow(row));
    EXPECT_NEAR(row[30], 128 * 257, 4 * 257);
    EXPECT_NEAR(row[160], 65535, 4 * 257);
    EXPECT_NEAR(row[300], 0, 4 * 257);
    EXPECT_FALSE((*rows)->readRow(row));
  }
  const base::Result<maker::Tile> tile =
      maker::readTexture((folder.path() / "colour.jpg").string(), 120, 100);
  ASSERT_TRUE(tile) << tile.error();
  EXPECT_EQ(tile->width, 120);
  EXPECT_EQ(tile->height, 60);

  struct Bad {
    const char* name;
    const char* says;
  };
  for (const Bad& bad : {Bad{"cut.jpg", "ends before its last row"},
                         Bad{"huge.jpg", "320 x 20000 pixels, larger than"}, Bad{"fake.jpg", ""}}) {
    SCOPED_TRACE(bad.name);
    const std::string path = (folder.path() / bad.name).string();
    std::string error;
    base::Result<std::unique_ptr<maker::DepthRows>> rows = maker::openDepthMap(path);
    if (rows) {
      std::vector<std::uint16_t> row(std::size_t((*rows)->width()));
      for (int y = 0; y < (*rows)->height() && error.empty(); ++y)
        if (base::Status read = (*rows)->readRow(row); !read) error = read.error();
    } else {
      error = rows.error();
    }
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// What a depth map leaves transparent is far, whichever of black and white is far; what is
// half transparent lies halfway to it.
TEST(MakerSources, TransparentIsFar) {
  const TempFolder folder;
  // Grey and alpha: opaque 200, transparent 200, half transparent 100.
  folder.write("map.png",
               CraftedPng().header(3, 1, 4).pixels({0, 200, 255, 200, 0, 100, 128}).end().bytes());
  for (const bool farWhite : {false, true}) {
    SCOPED_TRACE(farWhite ? "white far" : "black far");
    maker::PngDepthRows rows;
    ASSERT_TRUE(rows.open((folder.path() / "map.png").string(), farWhite));
    std::vector<std::uint16_t> row(3);
    ASSERT_TRUE(rows.readRow(row));
    EXPECT_EQ(row[0], 200 * 257);
    EXPECT_EQ(row[1], farWhite ? 65535 : 0);
    EXPECT_NEAR(row[2], (farWhite ? 177.5 : 50) * 257, 257);
  }
}

// A seed makes the same bytes again, on any number of threads; another seed other dots.
TEST(MakerSeed, RepeatsOnAnyNumberOfThreads) {
  DepthMap map = flatMap(500, 700);
  map.fill(100, 100, 400, 600, 40000);
  PictureRequest r = request(500, 700);
  r.marks = true;
  const Surface surface = Surface::dots(maker::Dots::Grey);
  r.threads = 1;
  const std::vector<std::uint8_t> one = make(r, surface, {map});
  r.threads = 5;
  EXPECT_EQ(make(r, surface, {map}), one);
  r.seed += 1;
  EXPECT_NE(make(r, surface, {map}), one);
}

}  // namespace
}  // namespace zelvane::tests
