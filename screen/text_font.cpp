/*
 * Keeps the glyphs in a constant 256-entry table, so every 8-bit code has one.
 */
#include "screen/text_font.h"

namespace zelvane::platform {

namespace {

constexpr std::array<TextGlyph, 256> kFont = {{
#include "text_font.inc"
}};

}  // namespace

const TextGlyph& textGlyph(unsigned char code) {
  return kFont[code];
}

}  // namespace zelvane::platform
