/*
 * Checks the 8 by 8 font by properties its glyphs must share instead of comparing each bitmap. A
 * glyph is eight bytes, one for each row from the top, with the leftmost pixel in bit 7.
 */
#include "pc/font8x8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace zelvane::pc {
namespace {

bool hasInk(const std::array<std::uint8_t, 8>& g) {
  for (std::uint8_t row : g) {
    if (row != 0) return true;
  }
  return false;
}

TEST(Font8x8, OnlyPrintableNonSpaceCodesHaveInk) {
  for (int code = 0; code < 256; ++code) {
    bool printable = code > 32 && code < 127;
    EXPECT_EQ(hasInk(glyph8x8(static_cast<unsigned char>(code))), printable) << "code " << code;
  }
}

TEST(Font8x8, PrintableGlyphsAreDistinct) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int code = 32; code < 127; ++code) {
    // The second member is false when an equal glyph is already in the set. Space takes part, so
    // no other printable code may be blank.
    EXPECT_TRUE(seen.insert(glyph8x8(static_cast<unsigned char>(code))).second)
        << "'" << static_cast<char>(code) << "' repeats an earlier glyph";
  }
}

TEST(Font8x8, RowsRunTopDownWithBit7Leftmost) {
  const auto& h = glyph8x8('H');
  EXPECT_EQ(h[0], 0b1100'0110);  // two vertical strokes
  EXPECT_EQ(h[3], 0b1111'1110);  // crossbar joins them
  EXPECT_EQ(h[6], 0b1100'0110);
  EXPECT_EQ(h[7], 0);
}

TEST(Font8x8, LettersAndDigitsKeepTheSpacingColumnAndDescenderRow) {
  const std::string descenders = "gjpqy";
  for (int code = 32; code < 127; ++code) {
    char c = static_cast<char>(code);
    // Punctuation is exempt from the spacing and height rules below.
    if (!std::isalnum(static_cast<unsigned char>(c))) continue;
    const auto& g = glyph8x8(static_cast<unsigned char>(code));
    for (int row = 0; row < 8; ++row) {
      // Bit 0 is the rightmost column, kept empty so that neighbouring letters do not touch.
      EXPECT_EQ(g[row] & 0x01, 0) << "'" << c << "' inks column 7 in row " << row;
    }
    bool descends = descenders.find(c) != std::string::npos;
    // Row 7 must be inked for the five descenders and empty for the other letters and digits.
    EXPECT_EQ(g[7] != 0, descends) << "'" << c << "' row 7";
    if (std::isupper(static_cast<unsigned char>(c)) ||
        std::isdigit(static_cast<unsigned char>(c))) {
      EXPECT_NE(g[0], 0) << "'" << c << "' should reach the top row";
      EXPECT_NE(g[6], 0) << "'" << c << "' should reach the baseline";
    }
  }
}

}  // namespace
}  // namespace zelvane::pc
