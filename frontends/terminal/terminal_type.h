#pragma once
// Whether the terminal named by TERM can do what the front end asks of it, and what its
// terminfo entry says of it.
#include <string>

#include "base/result.h"
#include "frontends/terminal/character_set.h"

namespace zelvane::frontends::terminal {

// Whether a terminal of this type (TERM's value; null when unset) can move its cursor to any
// cell; the reason, for the user, says why it cannot run Zelvane.
base::Status checkTerminalType(const char* type);

struct TerminalTraits {
  // Keypad transmit mode on and off (smkx, rmkx); empty where the entry has none.
  std::string keypadOn;
  std::string keypadOff;
  // The terminal takes 24-bit colours (terminalTraits: its entry says so, the RGB or Tc flag).
  bool directColour = true;
  // Its line-drawing set (acsc, enacs, smacs, rmacs), for a locale that is not UTF-8.
  LineDrawing lineDrawing;
};
// What the terminfo entry of this type says; nothing for a type it does not know.
TerminalTraits terminalTraits(const char* type);

// Whether a terminal takes 24-bit colours: COLORTERM or its terminfo entry says so, or its
// type is of a family that does (xterm and those that take its name, and a few more whose
// entries do not say it).
bool takesDirectColour(const char* colorterm, const char* type, bool entrySaysSo);

// Whether the environment tells of a multiplexer (tmux, screen) around the program.
bool mayBeMultiplexed(const char* tmux, const char* sty, const char* type);

}  // namespace zelvane::frontends::terminal
