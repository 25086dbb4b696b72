#pragma once
// Room for the program on the terminal: the cells its screens and pictures need, the request
// that asks a terminal for them, and the command that opens one with them.
#include <string>

#include "frontends/terminal/picture_probe.h"
#include "frontends/terminal/terminal_io.h"

namespace zelvane::frontends::terminal {

// The terminals whose command line can open them with room, as the environment names them
// (foot by its own TERM).
enum class Emulator { Unknown, Xterm, Kitty, Foot };
Emulator emulatorNamed(const char* term, const char* xtermVersion, const char* kittyWindowId);

// The cells that hold the text screen (80 x 24) and, with a picture protocol and the pixels
// known, a picture of 640 x 480 at the cell size the terminal has now (for sixel above its
// last row), never fewer than it has.
WindowSize roomNeeded(const WindowSize& size, PictureProtocol protocol);

// XTWINOPS "resize to rows and columns": xterm (with allowWindowOps), mlterm and konsole
// obey it, other terminals ignore it.
std::string sizeRequest(int columns, int rows);

// The command that opens the emulator with that many cells; empty for an unknown one.
std::string commandWithRoom(Emulator emulator, PictureProtocol protocol, int columns, int rows);

}  // namespace zelvane::frontends::terminal
