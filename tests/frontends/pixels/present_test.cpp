// Where each mode's screen lands on a device's pixels: 4:3, a whole horizontal scale, centred,
// and never shrunk below one pixel each.
#include "frontends/pixels/present.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zelvane::frontends::pixels {
namespace {

struct Size {
  int w;
  int h;
};

// The mode sources: VGA, the text screen, CGA / EGA 64 KB, EGA, Hercules.
constexpr Size kSources[] = {{640, 480}, {640, 400}, {640, 200}, {640, 350}, {720, 348}};
// Windows, pages and full screens in device pixels: desktop screens, a page beside its panel
// at 1280 x 800 and 1536 x 864 at 1.25 density, a phone of 390 at density 3, tiny windows.
constexpr Size kAreas[] = {{640, 480},  {800, 600},  {1280, 960},  {1920, 1080}, {1366, 768},
                           {1000, 700}, {1008, 800}, {1580, 1080}, {1170, 877},  {640, 470},
                           {1000, 400}, {500, 800},  {300, 200},   {719, 1000}};

// Worked out by hand from the rule, independent of the code.
struct Expected {
  int sourceW;
  Size area;
  Placement placement;
};
const Expected kExpected[] = {
    {640, {640, 480}, {{0, 0, 640, 480}, 1, true}},
    {640, {800, 600}, {{80, 60, 640, 480}, 1, true}},
    {640, {1280, 960}, {{0, 0, 1280, 960}, 2, true}},
    {640, {1920, 1080}, {{320, 60, 1280, 960}, 2, true}},
    {640, {1366, 768}, {{363, 144, 640, 480}, 1, true}},  // full screen gains nothing here
    {640, {1000, 700}, {{180, 110, 640, 480}, 1, true}},
    {640, {1170, 877}, {{265, 198, 640, 480}, 1, true}},  // the phone
    // Smaller than one pixel each: one pixel each, from 0 where it overflows.
    {640, {640, 470}, {{0, 0, 640, 480}, 1, false}},
    {640, {1000, 400}, {{180, 0, 640, 480}, 1, false}},
    {640, {500, 800}, {{0, 160, 640, 480}, 1, false}},
    {640, {300, 200}, {{0, 0, 640, 480}, 1, false}},
    {720, {640, 480}, {{0, 0, 720, 540}, 1, false}},
    {720, {800, 600}, {{40, 30, 720, 540}, 1, true}},
    {720, {1280, 960}, {{280, 210, 720, 540}, 1, true}},
    {720, {1920, 1080}, {{240, 0, 1440, 1080}, 2, true}},
    {720, {1000, 700}, {{140, 80, 720, 540}, 1, true}},
};

TEST(PlaceScreen, MatchesThePlacementsWorkedOutByHand) {
  for (const Expected& e : kExpected) {
    const Placement p = placeScreen(e.area.w, e.area.h, e.sourceW);
    EXPECT_EQ(p, e.placement) << "source " << e.sourceW << " wide in " << e.area.w << "x"
                              << e.area.h << ": " << p.rect.x << "," << p.rect.y << " " << p.rect.w
                              << "x" << p.rect.h << " scale " << p.scale;
  }
}

TEST(PlaceScreen, EveryModeInEveryAreaKeepsTheRule) {
  for (const Size& source : kSources) {
    for (const Size& area : kAreas) {
      SCOPED_TRACE(std::to_string(source.w) + "x" + std::to_string(source.h) + " in " +
                   std::to_string(area.w) + "x" + std::to_string(area.h));
      const Placement p = placeScreen(area.w, area.h, source.w);
      const Rect& r = p.rect;
      // Whole device columns for each source column, never fewer than one: no column is
      // dropped or doubled unevenly, whatever the area.
      ASSERT_GE(p.scale, 1);
      EXPECT_EQ(r.w, source.w * p.scale);
      // 4:3 to the nearest line.
      EXPECT_EQ(r.h, int(std::lround(r.w * 3.0 / 4.0)));
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_EQ(p.fits, r.w <= area.w && r.h <= area.h);
      if (p.fits) {
        EXPECT_LE(r.x + r.w, area.w);
        EXPECT_LE(r.y + r.h, area.h);
        // Centred: the two margins differ by at most the odd pixel.
        EXPECT_LE(std::abs((area.w - r.x - r.w) - r.x), 1);
        EXPECT_LE(std::abs((area.h - r.y - r.h) - r.y), 1);
        // The largest that fits.
        const int next = r.w + source.w;
        EXPECT_TRUE(next > area.w || std::lround(next * 3.0 / 4.0) > area.h);
      } else {
        EXPECT_EQ(p.scale, 1);
        // Centred the way it fits, from 0 the way it overflows.
        EXPECT_EQ(r.x, r.w <= area.w ? (area.w - r.w) / 2 : 0);
        EXPECT_EQ(r.y, r.h <= area.h ? (area.h - r.h) / 2 : 0);
      }
    }
  }
}

TEST(PlaceScreen, NothingToShowInAnEmptyArea) {
  EXPECT_EQ(placeScreen(0, 0, 640), Placement{});
  EXPECT_EQ(placeScreen(640, 0, 640), Placement{});
}

TEST(FillScreen, TheLargest43ThatFitsNeverBelowOnePixelEach) {
  struct Case {
    Size area;
    Placement placement;
  };
  const Case cases[] = {
      {{1170, 877}, {{0, 0, 1169, 877}, 1, true}},  // a phone at density 3
      {{1280, 960}, {{0, 0, 1280, 960}, 2, true}},
      {{2000, 900}, {{400, 0, 1200, 900}, 1, true}},
      {{640, 480}, {{0, 0, 640, 480}, 1, true}},
      {{500, 800}, {{0, 160, 640, 480}, 1, false}},  // as placeScreen: one pixel each, scrolled
  };
  for (const Case& c : cases) {
    const Placement p = fillScreen(c.area.w, c.area.h, 640);
    EXPECT_EQ(p, c.placement) << c.area.w << "x" << c.area.h << ": " << p.rect.x << "," << p.rect.y
                              << " " << p.rect.w << "x" << p.rect.h;
    EXPECT_GE(p.rect.w, 640);
  }
}

TEST(PlaceScreen, OnePixelEachIsTheSmallestAreaThatFits) {
  for (const Size& source : kSources) {
    const Rect least = onePixelEach(source.w);
    EXPECT_TRUE(placeScreen(least.w, least.h, source.w).fits) << source.w;
    EXPECT_FALSE(placeScreen(least.w - 1, least.h, source.w).fits) << source.w;
    EXPECT_FALSE(placeScreen(least.w, least.h - 1, source.w).fits) << source.w;
  }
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
}  // namespace zelvane::frontends::pixels
