#pragma once
// Escape strings sent through a terminal multiplexer to the terminal it runs in.
#include <string>
#include <string_view>

namespace zelvane::frontends::terminal {

// What stands between the program and the terminal that shows it.
enum class Multiplexer { None, Tmux, Screen };

// bytes in tmux's passthrough strings (ESC Ptmux; ... ESC \, each ESC inside doubled), one
// for each escape string in bytes and one for what follows the last, so that tmux hands them
// unread to the terminal it runs in (where its allow-passthrough option lets it). For tmux
// inside tmux, each string is wrapped once for each of the levels, the outermost last.
std::string tmuxPassthrough(std::string_view bytes, int levels = 1);

}  // namespace zelvane::frontends::terminal
