// Reads screenshots of the Zelvane window back into the 640 x 480 picture they show and
// checks what Scroll Lock did to it.
//
//   zelvane_window_reveal_check letters DEPTH SHOT.png X Y WIDTH HEIGHT
//   zelvane_window_reveal_check revealed PICTURE.png SHOT.png X Y WIDTH HEIGHT
//   zelvane_window_reveal_check same PICTURE.png SHOT.png X Y WIDTH HEIGHT
//
// letters: the window shows a stereogram with period 106 and letters at 106 + DEPTH (-5 or 5).
// revealed: it shows PICTURE's reveal: the letters found in PICTURE white, the rest dimmed.
// same: it shows PICTURE again, pixel for pixel. X, Y, WIDTH and HEIGHT place the window's
// inside in both screenshots. Exit status 0 when it does, 1 with the reason on standard
// error when not, 2 on bad use.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/hidden_picture.h"
#include "analysis/reveal_overlay.h"
#include "files/png/png_read.h"
#include "frontends/pixels/present.h"

namespace {

using namespace zelvane::pc;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The window pixel through the middle of each picture pixel: any nearest-neighbour scaling
// gives it that pixel's colour. Empty when the file cannot be read.
std::vector<std::uint32_t> pictureIn(const std::string& path, int x, int y, int w, int h) {
  const auto read = zelvane::files::png::readPng(path);
  if (!read) return {};
  const zelvane::base::RgbImage& shot = *read;
  if (x < 0 || y < 0 || x + w > shot.width || y + h > shot.height) return {};
  const zelvane::frontends::pixels::Rect r =
      zelvane::frontends::pixels::placeScreen(w, h, kWidth).rect;
  std::vector<std::uint32_t> picture(std::size_t(kWidth) * kHeight);
  for (int sy = 0; sy < kHeight; ++sy)
    for (int sx = 0; sx < kWidth; ++sx) {
      const int wx = x + r.x + int((sx + 0.5) * r.w / kWidth);
      const int wy = y + r.y + int((sy + 0.5) * r.h / kHeight);
      picture[std::size_t(sy) * kWidth + sx] =
          0xFF000000u | shot.pixels[std::size_t(wy) * shot.width + wx];
    }
  return picture;
}

int failed(const std::string& reason) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fputs("usage: zelvane_window_reveal_check letters|revealed|same ARG SHOT X Y W H\n",
               stderr);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string argument = argv[2];
  const int x = std::atoi(argv[4]), y = std::atoi(argv[5]);
  const int w = std::atoi(argv[6]), h = std::atoi(argv[7]);
  const std::vector<std::uint32_t> shown = pictureIn(argv[3], x, y, w, h);
  if (shown.empty()) return failed(std::string("cannot read the window from ") + argv[3]);

  if (mode == "letters") {
    const auto found = zelvane::analysis::findHiddenPicture(shown, kWidth, kHeight);
    if (!found) return failed("no stereogram in the window");
    const int expected = 106 + std::atoi(argument.c_str());
    std::fprintf(stderr, "period %d, letters at %d\n", found->period, found->letterShift);
    if (found->period != 106 || found->letterShift != expected)
      return failed("not a stereogram with letters at " + std::to_string(expected));
    return 0;
  }

  std::vector<std::uint32_t> expected = pictureIn(argument, x, y, w, h);
  if (expected.empty()) return failed("cannot read the window from " + argument);
  if (mode == "revealed") {
    zelvane::analysis::drawRevealOver(expected, kWidth, kHeight);
    int white = 0;
    for (const std::uint32_t pixel : expected) white += pixel == 0xFFFFFFFFu;
    std::fprintf(stderr, "%d pixels of letters revealed\n", white);
    if (white < 5000) return failed("the picture reveals hardly any letters");
  } else if (mode != "same") {
    return failed("unknown check " + mode);
  }
  int differing = 0;
  int firstX = -1, firstY = -1;
  for (int sy = 0; sy < kHeight; ++sy)
    for (int sx = 0; sx < kWidth; ++sx)
      if (shown[std::size_t(sy) * kWidth + sx] != expected[std::size_t(sy) * kWidth + sx] &&
          differing++ == 0) {
        firstX = sx;
        firstY = sy;
      }
  if (differing > 0)
    return failed(std::to_string(differing) + " picture pixels differ from the " + mode +
                  " picture, the first at " + std::to_string(firstX) + "," +
                  std::to_string(firstY));
  return 0;
}
