/*
 * Converts between code page 437 and Unicode through one 256-entry table indexed by code; the
 * reverse direction searches its upper half.
 */
#include "pc/cp437.h"

#include <array>

namespace zelvane::pc {

namespace {

constexpr std::array<char32_t, 256> kTable = {
#include "pc/cp437_table.inc"
};

}  // namespace

char32_t cp437ToUnicode(unsigned char code) {
  return kTable[code];
}

std::string cp437ToUtf8(unsigned char code) {
  const char32_t c = kTable[code];
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    // Two-byte form: U+00E9 gives 0xC3, then 0xA9.
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

// Printable ASCII maps to itself; control characters and 0x7F skip that shortcut, and what the
// search misses gives -1.
int unicodeToCp437(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return int(character);
  for (int code = 0x80; code < 0x100; ++code)
    if (kTable[code] == character) return code;
  return -1;
}

}  // namespace zelvane::pc
