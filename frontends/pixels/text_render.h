#pragma once
// The text screen as a picture: each cell drawn with the 8 x 16 font in its two colours.
#include <cstdint>
#include <span>

#include "frontends/pixels/text_font.h"
#include "pc/display.h"

namespace zelvane::frontends::pixels {

inline constexpr int kTextPixelWidth = pc::TextScreen::kColumns * kGlyphWidth;  // 640
inline constexpr int kTextPixelHeight = pc::TextScreen::kRows * kGlyphHeight;   // 400

// The cursor blinks as a PC's did: this long on, then as long off.
inline constexpr int kCursorBlinkMs = 250;
// Whether the blinking cursor is lit at this moment of a clock counting milliseconds.
inline bool cursorLitAt(std::uint64_t ms) {
  return (ms / kCursorBlinkMs) % 2 == 0;
}

// Writes kTextPixelWidth x kTextPixelHeight colour numbers of textPalette(), row after row.
// The cursor is drawn only when the screen shows it and cursorLit (the blink phase) is true.
void renderTextScreen(const pc::TextScreen& text, bool cursorLit, std::span<std::uint8_t> pixels);

}  // namespace zelvane::frontends::pixels
