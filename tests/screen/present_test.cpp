// Where each mode's framebuffer lands in the window: 4:3, integer horizontal scale, centred.
#include "screen/present.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zelvane::platform {
namespace {

struct Size {
  int w;
  int h;
};

// The mode sources: VGA, the text screen, CGA / EGA 64 KB, EGA, Hercules.
constexpr Size kSources[] = {{640, 480}, {640, 400}, {640, 200}, {640, 350}, {720, 348}};
constexpr Size kWindows[] = {{640, 480},   {800, 600},  {1280, 960},
                             {1920, 1080}, {1000, 700}, {300, 200}};

// Worked out by hand from the rule, independent of the code.
struct Expected {
  int sourceW;
  Size window;
  Rect rect;
};
const Expected kExpected[] = {
    {640, {640, 480}, {0, 0, 640, 480}},
    {640, {800, 600}, {80, 60, 640, 480}},
    {640, {1280, 960}, {0, 0, 1280, 960}},
    {640, {1920, 1080}, {320, 60, 1280, 960}},
    {640, {1000, 700}, {180, 110, 640, 480}},
    {640, {300, 200}, {17, 0, 266, 200}},  // smaller than the mode: largest 4:3 that fits
    {720, {640, 480}, {0, 0, 640, 480}},
    {720, {800, 600}, {40, 30, 720, 540}},
    {720, {1280, 960}, {280, 210, 720, 540}},
    {720, {1920, 1080}, {240, 0, 1440, 1080}},
    {720, {1000, 700}, {140, 80, 720, 540}},
    {720, {300, 200}, {17, 0, 266, 200}},
};

TEST(PresentRect, MatchesTheRectanglesWorkedOutByHand) {
  for (const Expected& e : kExpected)
    EXPECT_EQ(presentRect(e.window.w, e.window.h, e.sourceW), e.rect)
        << "source " << e.sourceW << " wide in a " << e.window.w << "x" << e.window.h << " window";
}

TEST(PresentRect, EveryModeInEveryWindowKeepsTheRule) {
  for (const Size& source : kSources) {
    for (const Size& window : kWindows) {
      SCOPED_TRACE(std::to_string(source.w) + "x" + std::to_string(source.h) + " in " +
                   std::to_string(window.w) + "x" + std::to_string(window.h));
      const Rect r = presentRect(window.w, window.h, source.w);
      ASSERT_GT(r.w, 0);
      // Inside the window.
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, window.w);
      EXPECT_LE(r.y + r.h, window.h);
      // Centred: the two margins differ by at most the odd pixel.
      EXPECT_LE(std::abs((window.w - r.x - r.w) - r.x), 1);
      EXPECT_LE(std::abs((window.h - r.y - r.h) - r.y), 1);
      // 4:3 to the nearest line.
      EXPECT_EQ(r.h, int(std::lround(r.w * 3.0 / 4.0)));
      const bool oneFits = source.w <= window.w && source.w * 3 / 4 <= window.h;
      if (oneFits) {
        // A whole number of window pixels for each source column, and the largest that fits.
        EXPECT_EQ(r.w % source.w, 0);
        const int next = r.w + source.w;
        EXPECT_TRUE(next > window.w || std::lround(next * 3.0 / 4.0) > window.h);
      } else {
        // Touches the window on one side at least.
        EXPECT_TRUE(r.w == window.w || r.h == window.h);
      }
    }
  }
}

TEST(PresentRect, NothingToShowInAnEmptyWindow) {
  EXPECT_EQ(presentRect(0, 0, 640), Rect{});
  EXPECT_EQ(presentRect(640, 0, 640), Rect{});
}

TEST(InitialScale, LargestThatFitsIn85PercentOfTheUsableArea) {
  struct Case {
    Size usable;
    int scale;
  };
  const Case cases[] = {
      {{640, 480}, 1},                                          // too small even for 1x: still 1x
      {{800, 600}, 1},   {{1024, 768}, 1},  {{1920, 1050}, 1},  // 960 > 85% of 1050
      {{1600, 1200}, 2}, {{2560, 1400}, 2}, {{3840, 2100}, 3}, {{5120, 2800}, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(initialScale(c.usable.w, c.usable.h), c.scale) << c.usable.w << "x" << c.usable.h;
}

}  // namespace
}  // namespace zelvane::platform
