// Reads a screenshot of the Zelvane window back into the PC screen it shows and checks it:
// the title screen or the dialog cell by cell, or that the picture is the stereogram.
//
//   zelvane_window_shot_check title|dialog|picture SHOT.png X Y WIDTH HEIGHT [BANDS]
//
// X, Y, WIDTH and HEIGHT place the window's inside in the screenshot; BANDS is how many bands
// of rows the picture's letters must show in. Exit status 0 when the
// window shows the screen, 1 with the reason on standard error when not, 2 on bad use.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/png/png_read.h"
#include "frontends/pixels/present.h"
#include "frontends/pixels/text_render.h"
#include "pc/display.h"
#include "pc/headless.h"
#include "pc/host.h"
#include "program/main_loop.h"
#include "program/records.h"

namespace {

using namespace zelvane::pc;
using zelvane::frontends::pixels::kTextPixelHeight;
using zelvane::frontends::pixels::kTextPixelWidth;
using zelvane::frontends::pixels::placeScreen;
using zelvane::frontends::pixels::Rect;

std::string failure;

bool fail(const std::string& reason) {
  if (failure.empty()) failure = reason;
  return false;
}

std::string hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", unsigned(rgb & 0xFFFFFF));
  return text;
}

std::uint32_t packed(const zelvane::base::Rgb& c) {
  return std::uint32_t(c.r) << 16 | c.g << 8 | c.b;
}

// The window as the screenshot shows it, and the framebuffer inside it.
struct Shot {
  zelvane::base::RgbImage image;
  int x = 0, y = 0, w = 0, h = 0;
  Rect rect;
  int sourceW = 0, sourceH = 0;

  std::uint32_t at(int wx, int wy) const {
    return image.pixels[std::size_t(y + wy) * image.width + x + wx] & 0xFFFFFF;
  }
  // The window pixel through the middle of source pixel (sx, sy): any nearest-neighbour
  // scaling gives it that pixel's colour.
  std::uint32_t source(int sx, int sy) const {
    return at(rect.x + int((sx + 0.5) * rect.w / sourceW),
              rect.y + int((sy + 0.5) * rect.h / sourceH));
  }
};

// Black outside the picture, and with a whole number of window columns for each source
// column, every one of them in that column's colour.
bool framing(const Shot& s) {
  for (int wy = 0; wy < s.h; ++wy)
    for (int wx = 0; wx < s.w; ++wx) {
      const bool inside =
          wx >= s.rect.x && wx < s.rect.x + s.rect.w && wy >= s.rect.y && wy < s.rect.y + s.rect.h;
      if (!inside && s.at(wx, wy) != 0)
        return fail("border not black at window pixel " + std::to_string(wx) + "," +
                    std::to_string(wy) + ": " + hex(s.at(wx, wy)));
    }
  if (s.w >= s.sourceW && s.rect.w % s.sourceW != 0)
    return fail("picture " + std::to_string(s.rect.w) + " wide: not a whole multiple of " +
                std::to_string(s.sourceW));
  if (s.rect.w % s.sourceW != 0) return true;
  const int scale = s.rect.w / s.sourceW;
  for (int sy = 0; sy < s.sourceH; ++sy) {
    const int wy = s.rect.y + int((sy + 0.5) * s.rect.h / s.sourceH);
    for (int sx = 0; sx < s.sourceW; ++sx)
      for (int i = 0; i < scale; ++i)
        if (s.at(s.rect.x + sx * scale + i, wy) != s.source(sx, sy))
          return fail("source column " + std::to_string(sx) + " not one colour across its " +
                      std::to_string(scale) + " window columns at source row " +
                      std::to_string(sy));
  }
  return true;
}

// The text screens as the program leaves them at its first two waits: the title, the dialog.
std::vector<zelvane::pc::TextScreen> programScreens() {
  std::vector<zelvane::pc::TextScreen> screens;
  zelvane::pc::HeadlessFrontEnd frontEnd(Adapter::VGA);
  frontEnd.onWait = [&] { screens.push_back(zelvane::pc::display().text); };
  frontEnd.typeEach("a");
  zelvane::pc::resetDisplay();
  zelvane::resetRecords();
  zelvane::pc::setFrontEnd(&frontEnd);
  try {
    zelvane::runMainLoop();
  } catch (const KeysExhausted&) {
  }
  zelvane::pc::setFrontEnd(nullptr);
  return screens;
}

bool textScreen(const Shot& s, const zelvane::pc::TextScreen& expected) {
  // The cursor may be caught in either phase of its blink.
  std::vector<std::uint8_t> lit(std::size_t(kTextPixelWidth) * kTextPixelHeight);
  std::vector<std::uint8_t> unlit(lit.size());
  zelvane::frontends::pixels::renderTextScreen(expected, true, lit);
  zelvane::frontends::pixels::renderTextScreen(expected, false, unlit);
  const auto palette = zelvane::pc::textPalette();
  for (int row = 1; row <= zelvane::pc::TextScreen::kRows; ++row) {
    for (int column = 1; column <= zelvane::pc::TextScreen::kColumns; ++column) {
      for (const auto* candidate : {&unlit, &lit}) {
        int badX = -1, badY = -1;
        for (int y = 0; y < 16 && badX < 0; ++y)
          for (int x = 0; x < 8 && badX < 0; ++x) {
            const int sx = (column - 1) * 8 + x, sy = (row - 1) * 16 + y;
            if (s.source(sx, sy) != packed(palette[(*candidate)[std::size_t(sy) * 640 + sx]])) {
              badX = sx;
              badY = sy;
            }
          }
        if (badX < 0) break;
        if (candidate == &lit) {
          const zelvane::pc::TextCell& cell = expected.at(column, row);
          const std::uint32_t want = packed(palette[unlit[std::size_t(badY) * 640 + badX]]);
          return fail("cell " + std::to_string(column) + "," + std::to_string(row) + " (code " +
                      std::to_string(cell.code) + ", attribute " + std::to_string(cell.attribute) +
                      ") differs first at source pixel " + std::to_string(badX) + "," +
                      std::to_string(badY) + ": expected " + hex(want) + ", window shows " +
                      hex(s.source(badX, badY)));
        }
      }
    }
  }
  return true;
}

// Share of the cell's pixels in white, read from the screenshot alone.
double whiteShare(const Shot& s, int column, int row) {
  int white = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      white += s.source((column - 1) * 8 + x, (row - 1) * 16 + y) == 0xFFFFFF;
  return white / 128.0;
}

// The shaded panel's four bands, light to full: their ink must grow as the shades' designs
// do (a quarter, half, three quarters, all).
bool shadeBands(const Shot& s) {
  const int bandRows[] = {3, 6, 8, 10};
  for (int column : {20, 60}) {
    for (int band = 0; band < 4; ++band) {
      const double share = whiteShare(s, column, bandRows[band]);
      const double want = (band + 1) / 4.0;
      std::fprintf(stderr, "shade band %d at column %d: %.3f white\n", band + 1, column, share);
      if (share < want - 0.05 || share > want + 0.05)
        return fail("shade band " + std::to_string(band + 1) + " at column " +
                    std::to_string(column) + " is " + std::to_string(share) + " white, not about " +
                    std::to_string(want));
    }
  }
  return true;
}

bool frameCorners(const Shot& s) {
  for (const auto& [column, row] : {std::pair{25, 4}, {54, 4}, {25, 12}, {54, 12}})
    if (whiteShare(s, column, row) == 0)
      return fail("no ink in the frame corner at cell " + std::to_string(column) + "," +
                  std::to_string(row));
  return true;
}

// Each letter stands out in a band of rows; letters side by side share one.
bool picture(const Shot& s, int letterBandsExpected) {
  const int w = s.sourceW, h = s.sourceH;
  const auto palette = zelvane::pc::modePalette(zelvane::pc::Adapter::VGA);
  std::vector<std::uint8_t> p(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t rgb = s.source(x, y);
      const auto found =
          std::find_if(palette.begin(), palette.end(),
                       [&](const zelvane::base::Rgb& c) { return packed(c) == rgb; });
      if (found == palette.end())
        return fail("source pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                    hex(rgb) + ", not a VGA colour");
      p[std::size_t(y) * w + x] = std::uint8_t(found - palette.begin());
    }
  const auto px = [&](int x, int y) { return p[std::size_t(y) * w + x]; };
  const int maxX = w - 1, maxY = h - 1;
  const int period = maxX / 6;

  // Two guide marks a period apart, centred, in rows 4 to 10; nothing else above the dots.
  std::vector<int> markColumns;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < w; ++x)
      if (px(x, y) != 0) {
        if (y < 4 || y > 10)
          return fail("ink above the dots outside the guide marks at " + std::to_string(x) + "," +
                      std::to_string(y));
        markColumns.push_back(x);
      }
  std::sort(markColumns.begin(), markColumns.end());
  markColumns.erase(std::unique(markColumns.begin(), markColumns.end()), markColumns.end());
  std::vector<std::pair<int, int>> marks;  // first and last column of each
  for (int x : markColumns) {
    if (marks.empty() || x > marks.back().second + 1)
      marks.push_back({x, x});
    else
      marks.back().second = x;
  }
  if (marks.size() != 2) return fail(std::to_string(marks.size()) + " guide marks, not 2");
  const int twiceLeft = marks[0].first + marks[0].second;
  const int twiceRight = marks[1].first + marks[1].second;
  std::fprintf(stderr, "guide marks centred at %.1f and %.1f\n", twiceLeft / 2.0, twiceRight / 2.0);
  if (twiceRight - twiceLeft != 2 * period)
    return fail("guide marks " + std::to_string((twiceRight - twiceLeft) / 2.0) +
                " apart, not the period " + std::to_string(period));
  if (std::abs(twiceLeft + twiceRight - 2 * maxX) > 4) return fail("guide marks not centred");

  // The prompt on the black bar at the bottom.
  int promptInk = 0;
  for (int y = maxY - 13; y <= maxY; ++y)
    for (int x = 0; x < w; ++x)
      if (px(x, y) != 0) {
        if (x < maxX / 2 - 136 || x >= maxX / 2 - 136 + 34 * 8)
          return fail("ink on the bottom bar outside the prompt at " + std::to_string(x) + "," +
                      std::to_string(y));
        ++promptInk;
      }
  if (promptInk < 200) return fail("no \"Done ... Press Any Key\" prompt on the bottom bar");

  // The dots: rows without letters repeat at the period all along; letters' rows hold long
  // runs that repeat at the period less five instead.
  const int firstDotRow = 14, lastDotRow = maxY - 14;
  int periodicRows = 0, letterRows = 0, repeatsAtShorter = 0, dots = 0;
  std::vector<std::pair<int, int>> letterBands;  // first and last row of each
  std::string unrepeatedOutsideLetters;
  for (int y = firstDotRow; y <= lastDotRow; ++y) {
    int same = 0, shorter = 0, run = 0, longestRun = 0;
    for (int x = 0; x + period < w; ++x) {
      dots += px(x, y) != 0;
      same += px(x, y) == px(x + period, y);
      shorter += px(x, y) == px(x + period - 5, y);
      const bool letterRepeat = px(x, y) == px(x + period - 5, y) && px(x, y) != px(x + period, y);
      // A run may take pixels that happen to repeat at both; it ends at one that repeats at
      // neither.
      if (letterRepeat || (run > 0 && px(x, y) == px(x + period - 5, y))) {
        longestRun = std::max(longestRun, ++run);
      } else {
        run = 0;
      }
    }
    const int span = w - period;
    if (same >= span * 99 / 100) {
      ++periodicRows;
    } else if (y < 72 || y > maxY - 61) {
      // Above the first letter's box and below the last one's at VGA.
      unrepeatedOutsideLetters += " " + std::to_string(y);
    }
    if (shorter >= span * 99 / 100) ++repeatsAtShorter;
    // Twenty chance matches in a row happen about once in a million starts.
    if (longestRun >= 20) {
      ++letterRows;
      // A letter's rows are one band even where a row of it has only short runs by chance
      // (a thin stroke whose dots happen to match less); the letters' boxes lie far apart.
      if (letterBands.empty() || letterBands.back().second < y - 4)
        letterBands.push_back({y, y});
      else
        letterBands.back().second = y;
    }
  }
  const int dotRows = lastDotRow - firstDotRow + 1;
  const double density = double(dots) / (dotRows * (w - period));
  std::fprintf(stderr,
               "%d of %d dot rows repeat at %d; %d hold a run of 20+ repeating at %d; %d repeat "
               "at %d all along; dot density %.2f\n",
               periodicRows, dotRows, period, letterRows, period - 5, repeatsAtShorter, period - 5,
               density);
  std::string bands;
  for (const auto& [first, last] : letterBands)
    bands += " " + std::to_string(first) + "-" + std::to_string(last);
  std::fprintf(stderr, "rows with letters:%s\n", bands.c_str());
  if (!unrepeatedOutsideLetters.empty())
    return fail("rows outside the letters that do not repeat at the period:" +
                unrepeatedOutsideLetters);
  if (periodicRows < dotRows / 4) return fail("too few rows repeat at the period");
  if (letterRows < 40) return fail("no letters: too few rows repeat at the period less five");
  if (letterBandsExpected >= 0 && int(letterBands.size()) != letterBandsExpected)
    return fail(std::to_string(letterBands.size()) + " bands of letter rows, not " +
                std::to_string(letterBandsExpected));
  if (repeatsAtShorter > dotRows / 20) return fail("the field repeats at the period less five");
  if (density < 0.2 || density > 0.8) return fail("the dots are not a random field");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fprintf(stderr, "usage: %s title|dialog|picture SHOT.png X Y WIDTH HEIGHT [BANDS]\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  Shot s;
  auto read = zelvane::files::png::readPng(argv[2]);
  if (!read) {
    std::fprintf(stderr, "%s\n", read.error().c_str());
    return 2;
  }
  s.image = std::move(read).value();
  s.x = std::atoi(argv[3]);
  s.y = std::atoi(argv[4]);
  s.w = std::atoi(argv[5]);
  s.h = std::atoi(argv[6]);
  if (s.x < 0 || s.y < 0 || s.w <= 0 || s.h <= 0 || s.x + s.w > s.image.width ||
      s.y + s.h > s.image.height) {
    std::fprintf(stderr, "window %dx%d at %d,%d is not inside the %dx%d screenshot\n", s.w, s.h,
                 s.x, s.y, s.image.width, s.image.height);
    return 2;
  }
  const bool text = mode == "title" || mode == "dialog";
  if (!text && mode != "picture") return 2;
  s.sourceW = 640;
  s.sourceH = text ? kTextPixelHeight : 480;
  s.rect = placeScreen(s.w, s.h, s.sourceW).rect;

  bool ok = framing(s);
  if (ok && text) {
    const std::vector<zelvane::pc::TextScreen> screens = programScreens();
    if (screens.size() < 2) {
      std::fprintf(stderr, "the program did not reach the dialog headless\n");
      return 2;
    }
    ok = textScreen(s, screens[mode == "title" ? 0 : 1]) &&
         (mode == "title" ? shadeBands(s) : frameCorners(s));
  } else if (ok) {
    ok = picture(s, argc == 8 ? std::atoi(argv[7]) : -1);
  }
  if (!ok) std::fprintf(stderr, "%s: %s\n", mode.c_str(), failure.c_str());
  return ok ? 0 : 1;
}
