#include "frontends/pixels/text_render.h"

namespace zelvane::frontends::pixels {

namespace {

// A PC's underline cursor: the two bottom scan lines of the cell.
constexpr int kCursorFirstLine = 14;

}  // namespace

void renderTextScreen(const pc::TextScreen& text, bool cursorLit, std::span<std::uint8_t> pixels) {
  if (pixels.size() < std::size_t(kTextPixelWidth) * kTextPixelHeight) return;
  for (int row = 1; row <= pc::TextScreen::kRows; ++row) {
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      const pc::TextCell& cell = text.at(column, row);
      const std::uint8_t foreground = cell.attribute & 0x0F;
      // Bit 7 would blink the character; this screen never sets it, so it is ignored.
      const std::uint8_t background = (cell.attribute >> 4) & 0x07;
      const TextGlyph& glyph = textGlyph(cell.code);
      const bool cursorHere =
          cursorLit && text.cursorVisible && column == text.cursorColumn && row == text.cursorRow;
      for (int line = 0; line < kGlyphHeight; ++line) {
        const std::uint8_t bits =
            cursorHere && line >= kCursorFirstLine ? std::uint8_t(0xFF) : glyph[line];
        std::uint8_t* out = &pixels[std::size_t((row - 1) * kGlyphHeight + line) * kTextPixelWidth +
                                    std::size_t(column - 1) * kGlyphWidth];
        for (int x = 0; x < kGlyphWidth; ++x)
          out[x] = (bits & (0x80 >> x)) ? foreground : background;
      }
    }
  }
}

}  // namespace zelvane::frontends::pixels
