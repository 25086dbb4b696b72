// The text screen as the pixel front ends draw it, checked against unifont.hex read here on its
// own.
#include "frontends/pixels/text_render.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "files/png/png_write.h"
#include "frontends/pixels/frame.h"
#include "frontends/pixels/present.h"
#include "pc/cp437.h"

namespace zelvane::frontends::pixels {
namespace {

using Glyph = std::array<std::uint8_t, 16>;

// Parsed once, at the first call, and shared by the tests after that. A file that cannot be opened
// gives an empty map, and each lookup then fails in unifontGlyph.
const std::map<char32_t, Glyph>& unifont() {
  static const std::map<char32_t, Glyph> glyphs = [] {
    std::map<char32_t, Glyph> out;
    std::ifstream file(ZELVANE_UNIFONT_HEX);
    std::string line;
    while (std::getline(file, line)) {
      const auto colon = line.find(':');
      // An 8x16 glyph is 32 hex digits after the colon. The 16x16 ones have 64 and are left out,
      // so a code point that has only a wide glyph counts as missing.
      if (colon == std::string::npos || line.size() != colon + 1 + 32) continue;
      Glyph glyph{};
      // Two digits a row from the top: in a line with a four-digit code point the colon is at 4,
      // so row 0 starts at 5 and row 3 at 11. The top bit is the leftmost pixel.
      for (int row = 0; row < 16; ++row)
        glyph[row] = std::uint8_t(std::stoul(line.substr(colon + 1 + row * 2, 2), nullptr, 16));
      out[char32_t(std::stoul(line.substr(0, colon), nullptr, 16))] = glyph;
    }
    return out;
  }();
  return glyphs;
}

// A missing glyph is a non-fatal failure and comes back blank, so the caller can go on. The
// reference stays good because the map is never destroyed or changed while tests run.
const Glyph& unifontGlyph(char32_t point) {
  static const Glyph missing{};
  const auto found = unifont().find(point);
  EXPECT_NE(found, unifont().end())
      << "unifont.hex has no 8x16 glyph U+" << std::hex << unsigned(point);
  return found == unifont().end() ? missing : found->second;
}

// The window's picture of a text screen, 0xAARRGGBB.
std::vector<std::uint32_t> windowPixels(const pc::TextScreen& text, bool cursorLit) {
  // The renderer writes one palette index a pixel; the palette then turns the indices into
  // colours. Both buffers hold the whole screen, which at() relies on.
  std::vector<std::uint8_t> indexed(std::size_t(kTextPixelWidth) * kTextPixelHeight);
  renderTextScreen(text, cursorLit, indexed);
  std::vector<std::uint32_t> argb(indexed.size());
  expandColours(indexed, pc::textPalette(), PixelOrder::Argb, argb);
  return argb;
}

// Only for whole-screen pictures, with x and y from 0. The golden strip below has its own width
// and is indexed by hand.
std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y) {
  return pixels[std::size_t(y) * kTextPixelWidth + x];
}

// Writes a region as PNG, for a look at a mismatch.
void save(const std::string& path, const std::vector<std::uint32_t>& argb, int stride, int w,
          int h) {
  base::IndexedImage image{w, h, {}, {}};
  std::map<std::uint32_t, std::uint8_t> index;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t colour = argb[std::size_t(y) * stride + x];
      // The palette grows as colours are first met. Indices are one byte, so the region may have
      // at most 256 different colours.
      if (!index.count(colour)) {
        index[colour] = std::uint8_t(image.palette.size());
        image.palette.push_back(
            {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
      }
      image.pixels.push_back(index[colour]);
    }
  }
  files::png::PngOptions enlarged;
  enlarged.scale = 8;
  // A failure here leaves only this function; the calling test still goes on to report its own
  // mismatch.
  ASSERT_TRUE(files::png::writePng(path, image, enlarged));
}

// The PC's text colours, opaque. Brown has half the green of a plain dark yellow, 0x55 for 0xAA.
constexpr std::uint32_t kBlack = 0xFF000000, kBlue = 0xFF0000AA, kRed = 0xFFAA0000,
                        kBrown = 0xFFAA5500, kYellow = 0xFFFFFF55, kWhite = 0xFFFFFFFF;

// Ink and paper are written out for each cell, so the reading of the attribute is tested too: 0x1E
// is paper 1, blue, and ink 14, yellow. The space has no ink pixels, so its ink colour does not
// matter.
TEST(TextRender, CellsMatchTheGoldenPicture) {
  // Box corners, the four shades, a letter; brown and other pairs of colours.
  struct GoldenCell {
    std::uint8_t code;
    std::uint8_t attribute;
    char32_t glyph;  // what the PC shows for the code
    std::uint32_t ink, paper;
  };
  const GoldenCell cells[] = {
      {218, 0x06, 0x250C, kBrown, kBlack}, {191, 0x06, 0x2510, kBrown, kBlack},
      {176, 0x1E, 0x2591, kYellow, kBlue}, {177, 0x1E, 0x2592, kYellow, kBlue},
      {178, 0x1E, 0x2593, kYellow, kBlue}, {219, 0x4F, 0x2588, kWhite, kRed},
      {'Z', 0x4F, U'Z', kWhite, kRed},     {' ', 0x60, U' ', kBrown, kBrown},
  };
  pc::TextScreen text;
  text.cursorVisible = false;
  const int row = 3;
  const int firstColumn = 10;
  for (int i = 0; i < int(std::size(cells)); ++i)
    text.at(firstColumn + i, row) = {cells[i].code, cells[i].attribute};

  const int left = (firstColumn - 2) * 8;  // one blank cell each side
  const int top = (row - 1) * 16;
  const int w = int(std::size(cells) + 2) * 8;
  // Black to begin with, which is what the untouched cell at each end must show: ink spilling
  // sideways out of the first or last cell is a mismatch.
  std::vector<std::uint32_t> golden(std::size_t(w) * 16, kBlack);
  for (int i = 0; i < int(std::size(cells)); ++i)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        golden[std::size_t(y) * w + (i + 1) * 8 + x] =
            (unifontGlyph(cells[i].glyph)[y] & (0x80 >> x)) ? cells[i].ink : cells[i].paper;

  // The blink phase is lit but the cursor is hidden, so no cursor may appear.
  const std::vector<std::uint32_t> actual = windowPixels(text, true);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < w; ++x) {
      if (at(actual, left + x, top + y) == golden[std::size_t(y) * w + x]) continue;
      save("text_render_expected.png", golden, w, w, 16);
      save("text_render_actual.png",
           {actual.begin() + std::ptrdiff_t(top) * kTextPixelWidth, actual.end()}, kTextPixelWidth,
           kTextPixelWidth, 16);
      FAIL() << "first differing pixel: x " << x << ", y " << y << " of the golden cells (screen "
             << left + x << "," << top + y << "): expected " << std::hex
             << golden[std::size_t(y) * w + x] << ", drew " << at(actual, left + x, top + y)
             << "; text_render_expected.png and text_render_actual.png written";
    }
  }
}

// Eighty codes to a row, white on black: code 200 goes to column 41 of row 3, whose pixels start
// at 320,32.
TEST(TextRender, EveryCodeDrawsItsCodePage437Glyph) {
  pc::TextScreen text;
  text.cursorVisible = false;
  for (int code = 0; code < 256; ++code)
    text.at(code % 80 + 1, code / 80 + 1) = {std::uint8_t(code), 0x0F};
  const std::vector<std::uint32_t> actual = windowPixels(text, false);

  for (int code = 0; code < 256; ++code) {
    // The loop takes cp437ToUnicode as given and tests only the drawing; the two codes after it
    // are checked by value.
    const Glyph& expected = unifontGlyph(pc::cp437ToUnicode(std::uint8_t(code)));
    const int left = (code % 80) * 8;
    const int top = (code / 80) * 16;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool ink = at(actual, left + x, top + y) == kWhite;
        ASSERT_EQ(ink, (expected[y] & (0x80 >> x)) != 0)
            << "code " << code << " pixel " << x << "," << y;
      }
    }
  }
  // The control codes show their display glyphs, not unifont's wide control pictures.
  EXPECT_EQ(pc::cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(pc::cp437ToUnicode(127), U'\u2302');
}

// The cursor needs both flags, and the whole cell is compared, so a cursor that is too tall or
// erases the letter fails as well. The cell at 80,25 puts it on the picture's last two lines, 398
// and 399.
TEST(TextRender, CursorIsTheCellsTwoBottomLinesInItsForegroundWhenLitAndShown) {
  struct Case {
    const char* name;
    int column, row;
    bool visible, lit, underline;
  };
  const Case cases[] = {
      {"shown and lit", 5, 3, true, true, true},
      {"blink phase off", 5, 3, true, false, false},
      {"hidden by the program", 5, 3, false, true, false},
      {"bottom right cell", 80, 25, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::TextScreen text;
    text.at(c.column, c.row) = {'A', 0x1E};  // yellow on blue
    text.cursorColumn = c.column;
    text.cursorRow = c.row;
    text.cursorVisible = c.visible;
    const std::vector<std::uint32_t> actual = windowPixels(text, c.lit);
    const Glyph& a = unifontGlyph(U'A');
    const int left = (c.column - 1) * 8;
    const int top = (c.row - 1) * 16;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool ink = (a[y] & (0x80 >> x)) != 0 || (c.underline && y >= 14);
        ASSERT_EQ(at(actual, left + x, top + y), ink ? kYellow : kBlue)
            << "pixel " << x << "," << y;
      }
    }
    // Nothing drawn in the cell above.
    if (c.row > 1) {
      // Looks at the line just above the cell, 31 for row 3. Row 1 has no such line, hence the
      // condition.
      for (int x = 0; x < 8; ++x) ASSERT_EQ(at(actual, left + x, top - 1), kBlack);
    }
  }
}

}  // namespace
}  // namespace zelvane::frontends::pixels
