#pragma once
// The text screen's 8 x 16 font, made by the build from unifont.
#include <array>
#include <cstdint>

namespace zelvane::frontends::pixels {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// One byte a scan line, top first; bit 7 is the leftmost pixel.
using TextGlyph = std::array<std::uint8_t, kGlyphHeight>;

// The glyph a code page 437 code shows as on the PC screen; control codes have theirs too.
const TextGlyph& textGlyph(unsigned char code);

}  // namespace zelvane::frontends::pixels
