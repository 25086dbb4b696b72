#include "frontends/terminal/character_set.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

#include "pc/cp437.h"

namespace zelvane::frontends::terminal {

namespace {

// The nearest ASCII character of each code, 16 codes a line: the PC's own ASCII as it is,
// letters without their accents, lines as | - +, shades and blocks growing denser.
constexpr std::string_view kNearestAscii =
    " oO*****#o#mfdd*"
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ".:%|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#_||-"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(kNearestAscii.size() == 256);

struct LineDrawingCode {
  std::uint8_t code;
  // The VT100 line-drawing characters that show it, the nearest first. Double lines are
  // drawn single, so a frame of either kind joins up.
  std::string_view keys;
};
constexpr LineDrawingCode kLineDrawingCodes[] = {
    {0x04, "`"},
    {0x07, "~"},
    {0x10, "+"},
    {0x11, ","},
    {0x18, "-"},
    {0x19, "."},
    {0x1A, "+"},
    {0x1B, ","},
    {0x9C, "}"},
    // The three shades as the checkerboard, the full block as the solid block. Not the "board
    // of squares" (h) for the light shade: VT100-like terminals draw h as the newline symbol.
    {0xB0, "a"},
    {0xB1, "a"},
    {0xB2, "a"},
    {0xDB, "0"},
    {0xB3, "x"},
    {0xB4, "u"},
    {0xB5, "u"},
    {0xB6, "u"},
    {0xB7, "k"},
    {0xB8, "k"},
    {0xB9, "u"},
    {0xBA, "x"},
    {0xBB, "k"},
    {0xBC, "j"},
    {0xBD, "j"},
    {0xBE, "j"},
    {0xBF, "k"},
    {0xC0, "m"},
    {0xC1, "v"},
    {0xC2, "w"},
    {0xC3, "t"},
    {0xC4, "q"},
    {0xC5, "n"},
    {0xC6, "t"},
    {0xC7, "t"},
    {0xC8, "m"},
    {0xC9, "l"},
    {0xCA, "v"},
    {0xCB, "w"},
    {0xCC, "t"},
    {0xCD, "q"},
    {0xCE, "n"},
    {0xCF, "v"},
    {0xD0, "v"},
    {0xD1, "w"},
    {0xD2, "w"},
    {0xD3, "m"},
    {0xD4, "m"},
    {0xD5, "l"},
    {0xD6, "l"},
    {0xD7, "n"},
    {0xD8, "n"},
    {0xD9, "j"},
    {0xDA, "l"},
    {0xE3, "{"},
    {0xF1, "g"},
    {0xF2, "z"},
    {0xF3, "y"},
    {0xF8, "f"},
    {0xF9, "~"},
    {0xFA, "~"},
};

// The byte the terminal is sent for a VT100 line-drawing character, or 0 where it has none.
char lineDrawingByte(const std::string& pairs, char key) {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == key && pairs[i + 1] != '\0') return pairs[i + 1];
  return 0;
}

}  // namespace

bool localeIsUtf8() {
  // The user's locale, read without making it the program's: the C library's own behaviour
  // stays that of the C locale.
  const locale_t users = ::newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
  if (users == locale_t(nullptr)) return false;
  const std::string_view codeset = ::nl_langinfo_l(CODESET, users);
  const bool utf8 = codeset == "UTF-8";
  ::freelocale(users);
  return utf8;
}

Glyphs glyphsFor(const CharacterSet& characters) {
  Glyphs glyphs;
  for (int code = 0; code < 256; ++code) {
    glyphs[code].bytes = characters.utf8 ? pc::cp437ToUtf8(std::uint8_t(code))
                                         : std::string(1, kNearestAscii[std::size_t(code)]);
  }
  if (characters.utf8 || !characters.lineDrawing.usable()) return glyphs;
  for (const LineDrawingCode& entry : kLineDrawingCodes) {
    for (const char key : entry.keys) {
      if (const char byte = lineDrawingByte(characters.lineDrawing.pairs, key); byte != 0) {
        glyphs[entry.code] = {std::string(1, byte), true};
        break;
      }
    }
  }
  return glyphs;
}

}  // namespace zelvane::frontends::terminal
