#pragma once
// Whether the terminal named by TERM can do what the front end asks of it.
#include <optional>
#include <string>

namespace zelvane::platform::terminal {

// Null when a terminal of this type (TERM's value; null when unset) can move its cursor to
// any cell; else one line for the user saying why it cannot run Zelvane.
std::optional<std::string> unusableTerminalReason(const char* type);

}  // namespace zelvane::platform::terminal
