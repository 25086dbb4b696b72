#pragma once
#include <array>
#include <cstdint>

namespace zelvane::pc {

// Rows top to bottom, bit 7 the leftmost pixel. Codes outside 32..126 give a blank cell.
const std::array<std::uint8_t, 8>& glyph8x8(unsigned char code);

}  // namespace zelvane::pc
