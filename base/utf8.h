#pragma once
// UTF-8 read as the standard defines it, whole or as it arrives: one decoder for every text
// that comes from outside (typed keys, a terminal's bytes, names, --text).
#include <cstddef>
#include <string>
#include <string_view>

namespace zelvane::base {

// A code point and the bytes its UTF-8 sequence takes; a length of 0 when there is none.
struct CodePoint {
  char32_t code = 0;
  int length = 0;
};

// What the bytes at text[at] hold.
struct Utf8Step {
  CodePoint point;  // length 0 when no character starts here
  // When none does: how many bytes begin none, the start of a sequence up to the byte that
  // breaks it (at least one), so that the byte after them is read afresh.
  std::size_t skip = 0;
  // When none does because text ends inside a sequence that is sound so far: more bytes may
  // complete it, as when a terminal's bytes arrive in pieces.
  bool cutShort = false;
};

// No overlong forms, no surrogates, nothing past U+10FFFF.
inline Utf8Step stepUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {{lead, 1}};
  int length = 0;
  char32_t code = 0;
  // The second byte's range, narrower after the leads that could otherwise start an overlong
  // form, a surrogate or a code point past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {{}, 1};
  }
  for (int k = 1; k < length; ++k) {
    if (at + k >= text.size()) return {{}, std::size_t(k), true};
    const unsigned char next = byte(k);
    if (next < low || next > high) return {{}, std::size_t(k)};
    low = 0x80, high = 0xBF;
    code = (code << 6) | (next & 0x3F);
  }
  return {{code, length}};
}

// The UTF-8 sequence that starts at text[at], if a whole one does.
inline CodePoint decodeUtf8(std::string_view text, std::size_t at) {
  return stepUtf8(text, at).point;
}

// The characters of text, in order; bytes that begin none are passed over.
inline std::u32string decodeUtf8(std::string_view text) {
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = stepUtf8(text, at);
    if (step.point.length > 0) {
      characters.push_back(step.point.code);
      at += std::size_t(step.point.length);
    } else {
      at += step.skip;
    }
  }
  return characters;
}

}  // namespace zelvane::base
