#pragma once
// How the text screen's code page 437 characters reach the terminal: as UTF-8 where the
// user's locale says the terminal takes UTF-8; elsewhere in ASCII, with the terminal's own
// line-drawing set for the boxes, shades and blocks it has (terminfo's acsc, entered with
// smacs and left with rmacs) and the nearest ASCII character for the rest. Either way every
// code shows as one character, one column wide.
#include <array>
#include <cstdint>
#include <string>

namespace zelvane::frontends::terminal {

// Whether the character set of the user's locale (LC_ALL, LC_CTYPE, LANG, as setlocale reads
// them) is UTF-8. A locale that is named but not installed is the C locale, which is not.
bool localeIsUtf8();

// What a terminfo entry says of the terminal's line-drawing set; empty where it has none.
struct LineDrawing {
  // acsc: pairs of a VT100 line-drawing character ('q' the horizontal line, 'a' the
  // checkerboard, ...) and the byte this terminal is sent for it in line-drawing mode.
  std::string pairs;
  std::string enable;  // enacs: sent once before the set is used (screen's selects it)
  std::string enter;   // smacs
  std::string leave;   // rmacs
  bool usable() const { return !pairs.empty() && !enter.empty() && !leave.empty(); }
};

struct CharacterSet {
  bool utf8 = true;
  LineDrawing lineDrawing;  // used where utf8 is false
};

// How one code is sent: its bytes, to be written inside line-drawing mode or outside it.
struct Glyph {
  std::string bytes;
  bool lineDrawing = false;
};
using Glyphs = std::array<Glyph, 256>;
Glyphs glyphsFor(const CharacterSet& characters);

}  // namespace zelvane::frontends::terminal
