/*
 * Serves glyphs from a constant 256-entry table, so any unsigned char is a valid index.
 */
#include "frontends/pixels/text_font.h"

namespace zelvane::frontends::pixels {

namespace {

constexpr std::array<TextGlyph, 256> kFont = {{
#include "text_font.inc"
}};

}  // namespace

const TextGlyph& textGlyph(unsigned char code) {
  return kFont[code];
}

}  // namespace zelvane::frontends::pixels
