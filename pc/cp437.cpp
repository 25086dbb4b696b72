/*
 * Converts between code page 437 and Unicode through one table of 256 characters, indexed by code,
 * and decodes UTF-8 leniently.
 */
#include "pc/cp437.h"

#include <array>

namespace zelvane::platform {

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
  // Picks the shortest UTF-8 form; three bytes reach up to 0xFFFF. 0x2592 becomes E2 96 92.
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

int unicodeToCp437(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return int(character);
  // Starts at 0x80, so characters found only at control codes or at 127 give -1.
  for (int code = 0x80; code < 0x100; ++code)
    if (kTable[code] == character) return code;
  return -1;
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      // A stray continuation byte, or one that cannot lead, is skipped alone.
      ++at;
      continue;
    }
    std::size_t i = 1;
    for (; i < length && at + i < text.size() && (byte(at + i) & 0xC0) == 0x80; ++i)
      point = (point << 6) | (byte(at + i) & 0x3F);
    if (i == length) out.push_back(point);
    // Moves past only the bytes accepted, so the one that broke a sequence is tried as a new lead:
    // C3 41 loses C3 but keeps "A".
    at += i;
  }
  return out;
}

}  // namespace zelvane::platform
