// Checks a screenshot of a terminal for Zelvane's picture, pixel for pixel.
//   zelvane_terminal_picture_check window-size
//     prints the pixel size standard input's terminal reports: "WIDTH HEIGHT"
//   zelvane_terminal_picture_check shown SCREENSHOT.png GLYPH_FILE FIRST_TIME LAST_TIME [LETTERS]
//     0 when the screenshot shows, anywhere on it, exactly the picture that
//     zelvane makes for the three LETTERS (H, blank, I unless given) with the clock at a second
//     from FIRST_TIME to LAST_TIME; before that, checks the picture's own marks (strip period
//     106, guide marks)
//   zelvane_terminal_picture_check gone SCREENSHOT.png
//     0 when the screenshot shows no picture's guide marks any more
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "files/png/png_read.h"
#include "pc/display.h"
#include "pc/headless.h"
#include "pc/host.h"
#include "program/main_loop.h"
#include "program/records.h"

namespace {

using zelvane::base::IndexedImage;
using zelvane::base::RgbImage;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPeriod = 106;
constexpr int kMaxOffset = 40;  // window border and xterm's inner border, at the least

std::uint32_t at(const zelvane::base::RgbImage& shot, int x, int y) {
  return shot.pixels[std::size_t(y) * shot.width + x];
}

bool white(std::uint32_t rgb) {
  return rgb == 0xFFFFFF;
}

// The picture zelvane shows at its done prompt for the letters with the clock at seconds.
zelvane::base::IndexedImage pictureAt(std::int32_t seconds, const std::string& glyphFile,
                                      const std::string& letters) {
  using namespace zelvane::pc;
  zelvane::pc::resetDisplay();
  zelvane::resetRecords();
  zelvane::pc::HeadlessFrontEnd frontEnd(Adapter::VGA);
  setFrontEnd(&frontEnd);
  zelvane::pc::setClock([seconds] { return seconds; });
  zelvane::pc::redirectFile("zlvv1.dat", glyphFile);
  frontEnd.typeEach("x" + letters + "\r");
  zelvane::base::IndexedImage picture;
  frontEnd.onWait = [&] {
    if (zelvane::pc::display().graphics.open && picture.pixels.empty())
      picture = zelvane::pc::framebufferImage();
  };
  try {
    zelvane::runMainLoop();
  } catch (const KeysExhausted&) {
  } catch (const ProgramExit&) {
  }
  setFrontEnd(nullptr);
  setClock(nullptr);
  return picture;
}

// The pixels that differ, and the first of them (x, y in the picture).
struct Differences {
  std::size_t count = 0;
  int x = -1;
  int y = -1;
};

Differences differences(const RgbImage& shot, int left, int top, const IndexedImage& picture) {
  Differences found;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto colour = picture.palette[picture.pixels[std::size_t(y) * kWidth + x]];
      const std::uint32_t want = (colour.r << 16) | (colour.g << 8) | colour.b;
      if (at(shot, left + x, top + y) == want) continue;
      if (found.count++ == 0) {
        found.x = x;
        found.y = y;
      }
    }
  return found;
}

// Where the guide marks put the picture's top left: discs of radius 3 centred on (266, 7) and
// (372, 7), one period apart, in the otherwise black top band. The disc's widest row spans
// seven pixels and its tips are the single pixels of rows 4 and 10.
std::optional<std::pair<int, int>> findByGuideMarks(const RgbImage& shot) {
  for (int top = 0; top + kHeight <= shot.height; ++top)
    for (int left = 0; left + kWidth <= shot.width; ++left) {
      if (!white(at(shot, left + 266, top + 7))) continue;
      const auto px = [&](int x, int y) { return at(shot, left + x, top + y); };
      bool marks = true;
      for (int c : {266, 372}) {
        for (int d = -3; d <= 3; ++d) marks = marks && white(px(c + d, 7));
        marks = marks && px(c - 4, 7) == 0 && px(c + 4, 7) == 0;
        marks = marks && white(px(c, 4)) && white(px(c, 10));
        marks = marks && px(c, 3) == 0 && px(c, 11) == 0 && px(c - 1, 4) == 0;
      }
      if (!marks) continue;
      bool blackBand = true;
      for (int x = 0; x < kWidth && blackBand; x += 2) blackBand = px(x, 0) == 0 && px(x, 13) == 0;
      if (blackBand) return std::pair{left, top};
    }
  return std::nullopt;
}

int shown(const zelvane::base::RgbImage& shot, const std::string& glyphFile, long first, long last,
          const std::string& letters) {
  const auto origin = findByGuideMarks(shot);
  if (!origin) {
    std::puts("no guide marks anywhere");
    return 1;
  }
  const auto [left, top] = *origin;
  std::printf("guide marks put the picture at (%d, %d)\n", left, top);
  // Above the highest letter (rows 14 to 71) the field repeats at the strip period.
  std::size_t dots = 0;
  std::size_t breaks = 0;
  for (int y = 14; y < 72; ++y)
    for (int x = 0; x + kPeriod < 6 * kPeriod; ++x) {
      dots += white(at(shot, left + x, top + y));
      breaks += at(shot, left + x, top + y) != at(shot, left + x + kPeriod, top + y);
    }
  std::printf("rows 14 to 71: %zu white pixels, %zu that do not repeat at %d\n", dots, breaks,
              kPeriod);
  if (dots < 2000 || breaks != 0) return 1;
  std::size_t best = SIZE_MAX;
  for (long seconds = first; seconds <= last; ++seconds) {
    const zelvane::base::IndexedImage picture =
        pictureAt(std::int32_t(seconds), glyphFile, letters);
    if (picture.width != kWidth || picture.height != kHeight) {
      std::puts("the headless run did not reach the done prompt");
      return 1;
    }
    const Differences wrong = differences(shot, left, top, picture);
    std::printf("clock %ld: %zu pixels differ", seconds, wrong.count);
    if (wrong.count == 0) {
      std::puts("");
      return 0;
    }
    std::printf(", the first at (%d, %d)\n", wrong.x, wrong.y);
    best = std::min(best, wrong.count);
  }
  std::printf("no second matches; the closest differs in %zu pixels\n", best);
  return 1;
}

int gone(const RgbImage& shot) {
  // The guide marks stand at the top of the field and are cleared with it; the terminal
  // around a centred screen may be white, so no share of white pixels can tell.
  if (const auto origin = findByGuideMarks(shot)) {
    std::printf("guide marks still at (%d, %d)\n", origin->first, origin->second);
    return 1;
  }
  std::puts("no guide marks anywhere");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "window-size") {
    winsize size{};
    if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) return 1;
    std::printf("%d %d\n", size.ws_xpixel, size.ws_ypixel);
    return 0;
  }
  if ((mode == "shown" && (argc == 6 || argc == 7)) || (mode == "gone" && argc == 3)) {
    const auto read = zelvane::files::png::readPng(argv[2]);
    if (!read) {
      std::printf("cannot read %s: %s\n", argv[2], read.error().c_str());
      return 1;
    }
    const zelvane::base::RgbImage& shot = *read;
    if (shot.width < kWidth + kMaxOffset || shot.height < kHeight + kMaxOffset) {
      std::puts("the screenshot is too small");
      return 1;
    }
    return mode == "gone" ? gone(shot)
                          : shown(shot, argv[3], std::atol(argv[4]), std::atol(argv[5]),
                                  argc == 7 ? argv[6] : "H I");
  }
  std::fputs(
      "usage: zelvane_terminal_picture_check window-size | shown SHOT GLYPHS FIRST LAST [LETTERS]"
      " | gone SHOT\n",
      stderr);
  return 2;
}
