#include "frontends/terminal/terminal_type.h"

// term.h defines short macros (lines, columns, ...): kept to this file.
#include <curses.h>
#include <term.h>

namespace zelvane::platform::terminal {

base::Status checkTerminalType(const char* type) {
  if (type == nullptr || *type == '\0')
    return base::failure(
        "zelvane: TERM is not set; set it to the terminal's type, such as xterm-256color");
  const std::string named = std::string("zelvane: the terminal type \"") + type + "\"";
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
  del_curterm(cur_term);
  set_curterm(before);
  if (!canMove) return base::failure(named + " cannot move the cursor, which Zelvane needs");
  return {};
}

}  // namespace zelvane::platform::terminal
