// Separations read back to a fraction of a pixel by a reader of the test's own, which knows
// nothing of how the maker links: around each place, how alike the two pixels half a
// separation either side of it are at each whole separation, and where the peak of that
// likeness lies between whole pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "tests/maker/made_pictures.h"

namespace zelvane::tests {
namespace {

// What the viewer's eyes need: the separation of a point at nearness (0 far, 1 near).
double separationFor(double nearness, const maker::Viewing& v) {
  const double eyes = v.eyesMm * v.dpi / 25.4;
  const double z = v.crossEyed ? 1 - nearness : nearness;
  return (1 - v.depthOfField * z) * eyes / (2 - v.depthOfField * z);
}

double grey(std::uint32_t rgb) {
  return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / (3 * 255.0);
}

// The separation read around (x, y), over pairs whose middles lie within reach across and
// rows down; NAN where no peak stands out.
double separationAround(const base::RgbImage& image, int x, int y, int reach, int rows, int low,
                        int high) {
  std::vector<double> likeness;
  for (int s = low; s <= high; ++s) {
    double sum = 0;
    int count = 0;
    for (int row = y - rows; row <= y + rows; ++row) {
      const std::uint32_t* pixels = image.pixels.data() + std::size_t(row) * image.width;
      // The pair (left, left + s) has its middle half a separation right of left.
      for (int middle = x - reach; middle <= x + reach; ++middle) {
        const int left = middle - s / 2;
        if (left < 0 || left + s >= image.width) continue;
        sum += 1 - std::abs(grey(pixels[left]) - grey(pixels[left + s]));
        ++count;
      }
    }
    likeness.push_back(count == 0 ? 0 : sum / count);
  }
  const int peak = int(std::max_element(likeness.begin(), likeness.end()) - likeness.begin());
  // What pixels that are not linked share by chance.
  double chance = 0;
  int far = 0;
  for (int i = 0; i < int(likeness.size()); ++i)
    if (std::abs(i - peak) >= 3) chance += likeness[std::size_t(i)], ++far;
  chance /= std::max(1, far);
  double weight = 0, moment = 0;
  for (int i = std::max(0, peak - 1); i <= std::min(int(likeness.size()) - 1, peak + 1); ++i) {
    const double above = std::max(0.0, likeness[std::size_t(i)] - chance);
    weight += above;
    moment += above * i;
  }
  return weight > 0 ? low + moment / weight : NAN;
}

using Shape = std::function<double(double x, double y)>;  // nearness at a depth map's pixel

struct ReadBackCase {
  const char* name;
  const char* shape;
  int bits;
  bool crossEyed;
  int oversample;
  double mostRms;   // px, the error allowed
  double leastRms;  // px, at least this much (whole pixels show their terraces)
};

constexpr int kDefault = maker::kDefaultOversample;

class SubPixelReadBack : public ::testing::TestWithParam<ReadBackCase> {};

// A smooth dome and a slow ramp, in 8 and 16 bits, for both ways of looking: the separations
// read back lie within a tenth of a pixel of those the depth asks for.
TEST_P(SubPixelReadBack, SeparationsFollowTheDepthBetweenWholePixels) {
  const ReadBackCase& c = GetParam();
  const int width = 1600, height = 900;
  const Shape dome = [&](double x, double y) {
    const double d = std::hypot(x - width / 2.0, y - height / 2.0) / 420;
    return d < 1 ? 0.5 + 0.5 * std::cos(std::numbers::pi * d) : 0.0;
  };
  const Shape ramp = [&](double x, double) { return std::clamp((x - 200) / 1200, 0.0, 1.0); };
  const Shape& shape = std::string(c.shape) == "dome" ? dome : ramp;
  DepthMap map = flatMap(width, height);
  const double levels = c.bits == 8 ? 255 : 65535;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      map.levels[std::size_t(y) * width + x] =
          std::uint16_t(std::lround(std::lround(shape(x, y) * levels) * 65535 / levels));
  maker::PictureRequest r = request(width, height);
  r.viewing.crossEyed = c.crossEyed;
  r.oversample = c.oversample;
  const base::RgbImage image =
      decode(make(r, maker::Surface::dots(maker::Dots::BlackWhite), {map}));
  ASSERT_EQ(image.width, width);

  const int low = int(separationFor(c.crossEyed ? 0 : 1, r.viewing)) - 3;
  const int high = int(separationFor(c.crossEyed ? 1 : 0, r.viewing)) + 4;
  const int reach = 8, rows = 8;
  double squares = 0;
  int count = 0, unread = 0;
  for (int y = 100; y < height - 100; y += 9) {
    for (int x = 300; x < width - 300; x += 7) {
      if (std::string(c.shape) == "dome" && std::hypot(x - width / 2.0, y - height / 2.0) > 400)
        continue;
      const double read = separationAround(image, x, y, reach, rows, low, high);
      if (std::isnan(read)) {
        ++unread;
        continue;
      }
      // What the depth asks for over the same pairs: an odd pair's middle lies half a pixel
      // right of the pixel it is counted at, the depth map's pixel x at the picture's.
      const double half = std::lround(read) % 2 == 0 ? 0 : 0.5;
      double wanted = 0;
      int pairs = 0;
      for (int row = y - rows; row <= y + rows; ++row)
        for (int middle = x - reach; middle <= x + reach; ++middle, ++pairs)
          wanted += separationFor(shape(middle + half, row), r.viewing);
      wanted /= pairs;
      // An echo of two links can outdo a link now and then; it says nothing of precision.
      if (std::abs(read - wanted) > 1.5) {
        ++unread;
        continue;
      }
      squares += (read - wanted) * (read - wanted);

      ++count;
    }
  }
  const double rms = std::sqrt(squares / count);
  RecordProperty("rms_px", std::to_string(rms));
  if (getenv("ZELVANE_SHOW_RMS") != nullptr) std::printf("%s: RMS %.3f px\n", c.name, rms);
  EXPECT_LE(unread, count / 100);
  EXPECT_LE(rms, c.mostRms);
  EXPECT_GE(rms, c.leastRms);
}

INSTANTIATE_TEST_SUITE_P(
    Maker, SubPixelReadBack,
    ::testing::Values(ReadBackCase{"dome8", "dome", 8, false, kDefault, 0.10, 0},
                      ReadBackCase{"dome16", "dome", 16, false, kDefault, 0.10, 0},
                      ReadBackCase{"dome16CrossEyed", "dome", 16, true, kDefault, 0.10, 0},
                      ReadBackCase{"ramp8CrossEyed", "ramp", 8, true, kDefault, 0.10, 0},
                      ReadBackCase{"ramp16", "ramp", 16, false, kDefault, 0.10, 0},
                      ReadBackCase{"dome8Fourfold", "dome", 8, false, 4, 0.10, 0},
                      ReadBackCase{"ramp16Finest", "ramp", 16, false, maker::kMostOversample, 0.10,
                                   0},
                      // Whole pixels: the reader sees their terraces.
                      ReadBackCase{"ramp16WholePixels", "ramp", 16, false, 1, 1, 0.15}),
    [](const ::testing::TestParamInfo<ReadBackCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace zelvane::tests
