#pragma once
// Text that came from outside (an environment variable, a file name, a command line) put into
// a message for a terminal.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace zelvane::base {

// Whether code is drawn as nothing or moves what is drawn around it: the format characters
// (Unicode's class Cf, as of Unicode 15: direction marks, overrides and isolates, zero-width
// spaces and joiners, the byte order mark, tags) and the line and paragraph separators.
inline bool invisible(char32_t code) {
  static constexpr struct {
    char32_t first, last;
  } kRanges[] = {{0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
                 {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
                 {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0xFEFF, 0xFEFF},
                 {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
                 {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}};
  for (const auto& range : kRanges)
    if (code >= range.first && code <= range.last) return true;
  return false;
}

// text with every byte a terminal would obey instead of draw written out as an escape: C0
// controls, DEL and C1 controls as \xNN, bytes that are not UTF-8 as \xNN, every invisible
// character (above) as \uNNNN or \UNNNNNNNN, and a backslash as \\, so the escapes stay
// unambiguous. A name of ESC ] 0 ; ... BEL retitles no window and clears no screen, one with a
// right-to-left mark reads as it is; letters of any script show as they are.
inline std::string printable(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  auto escapeByte = [&](unsigned char byte) {
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 15];
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F)
        escapeByte(lead);
      else if (lead == '\\')
        shown += "\\\\";
      else
        shown += char(lead);
      ++i;
      continue;
    }
    const auto [code, length] = decodeUtf8(text, i);
    if (length == 0) {
      escapeByte(lead);
      ++i;
      continue;
    }
    if (code <= 0x9F) {
      for (int k = 0; k < length; ++k) escapeByte(static_cast<unsigned char>(text[i + k]));
    } else if (invisible(code)) {
      const bool wide = code > 0xFFFF;
      shown += wide ? "\\U" : "\\u";
      for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4) shown += kHex[(code >> shift) & 15];
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  return shown;
}

}  // namespace zelvane::base
