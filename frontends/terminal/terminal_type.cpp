/*
 * Looks terminal types up in terminfo and weighs environment values to tell what a terminal can
 * do. checkTerminalType and terminalTraits load an entry with setupterm, which makes it the global
 * cur_term that the tiget calls read, then free it and put the former one back. The other two
 * functions only compare the strings they are given, with null counting as empty.
 */
#include "frontends/terminal/terminal_type.h"

#include <string_view>

#include "base/text.h"

// term.h defines short macros (lines, columns, ...): kept to this file.
#include <curses.h>
#include <term.h>

namespace zelvane::frontends::terminal {

base::Status checkTerminalType(const char* type) {
  if (type == nullptr || *type == '\0')
    return base::failure(
        "zelvane: TERM is not set; set it to the terminal's type, such as xterm-256color");
  // TERM comes from outside: its control bytes would retitle or clear the terminal.
  const std::string named = "zelvane: the terminal type \"" + base::printable(type) + "\"";
  // Given a status pointer, setupterm returns its error; with null it would print a message and
  // end the program.
  int status = 0;
  // The database is read without touching the terminal; the output descriptor only matters
  // for the size, which is not asked.
  TERMINAL* const before = cur_term;
  if (setupterm(type, -1, &status) != OK) {
    set_curterm(before);
    return base::failure(named + " is not known here; set TERM to one that is, such as xterm");
  }
  const char* const move = tigetstr("cup");
  const bool canMove = move != nullptr && move != reinterpret_cast<const char*>(-1);
  // The string belongs to the entry, so canMove is settled before the entry is freed.
  del_curterm(cur_term);
  set_curterm(before);
  if (!canMove) return base::failure(named + " cannot move the cursor, which Zelvane needs");
  return {};
}

TerminalTraits terminalTraits(const char* type) {
  TerminalTraits traits;
  if (type == nullptr || *type == '\0') return traits;
  int status = 0;
  TERMINAL* const before = cur_term;
  if (setupterm(type, -1, &status) != OK) {
    set_curterm(before);
    return traits;
  }
  // Copies the value, as the entry is freed before traits is returned. Null (absent) and -1 (not a
  // string capability) both become empty.
  const auto text = [](const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1) ? std::string(value)
                                                                          : std::string();
  };
  traits.keypadOn = text("smkx");
  traits.keypadOff = text("rmkx");
  traits.directColour = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
  traits.lineDrawing = {text("acsc"), text("enacs"), text("smacs"), text("rmacs")};
  del_curterm(cur_term);
  set_curterm(before);
  return traits;
}

bool takesDirectColour(const char* colorterm, const char* type, bool entrySaysSo) {
  const std::string_view said = colorterm != nullptr ? colorterm : "";
  if (said == "truecolor" || said == "24bit" || entrySaysSo) return true;
  const std::string_view name = type != nullptr ? type : "";
  // The family must be the whole name or end at a '-': xterm-256color matches xterm, but stterm
  // does not match st, its third character being 't'. Equality is tested first, so the index stays
  // inside the name.
  for (const std::string_view family :
       {"xterm", "st", "foot", "mlterm", "konsole", "alacritty", "wezterm", "contour", "vte"})
    if (name == family || (name.starts_with(family) && name[family.size()] == '-')) return true;
  return false;
}

bool mayBeMultiplexed(const char* tmux, const char* sty, const char* type) {
  const std::string_view name = type != nullptr ? type : "";
  return (tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0') ||
         name.starts_with("tmux") || name.starts_with("screen");
}

}  // namespace zelvane::frontends::terminal
