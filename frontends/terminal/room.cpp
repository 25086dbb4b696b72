/*
 * Works out how many cells the program needs and how to get them. roomNeeded gives the size, which
 * sizeRequest can put to the running terminal and commandWithRoom can put into a command for a new
 * one. emulatorNamed picks the terminal that command is for from values of the environment, any of
 * which may be null.
 */
#include "frontends/terminal/room.h"

#include <algorithm>
#include <string_view>

#include "pc/display.h"

namespace zelvane::frontends::terminal {

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

int cellsFor(int pixels, int cells, int totalPixels) {
  // Rounds up, as a picture that reaches into a cell needs the whole of it.
  return int((long(pixels) * cells + totalPixels - 1) / totalPixels);
}

}  // namespace

Emulator emulatorNamed(const char* term, const char* xtermVersion, const char* kittyWindowId) {
  const std::string_view type = term != nullptr ? term : "";
  // A terminal started from another inherits its variables: the type decides between them.
  if (type == "foot" || type.starts_with("foot-")) return Emulator::Foot;
  if (kittyWindowId != nullptr && type == "xterm-kitty") return Emulator::Kitty;
  // "xterm-kitty" starts with "xterm" too, so it is ruled out here: without a window id it ends as
  // Unknown, even beside an inherited xterm version.
  if (xtermVersion != nullptr && type.starts_with("xterm") && type != "xterm-kitty")
    return Emulator::Xterm;
  return Emulator::Unknown;
}

WindowSize roomNeeded(const WindowSize& size, PictureProtocol protocol) {
  WindowSize needed = size;
  needed.columns = std::max(size.columns, int(pc::TextScreen::kColumns));
  needed.rows = std::max(size.rows, int(pc::TextScreen::kRows) - 1);
  // Without cell counts and pixels there is no cell size to reckon with, and cellsFor would divide
  // by zero.
  if (protocol == PictureProtocol::None || size.columns <= 0 || size.rows <= 0 ||
      size.widthPixels <= 0 || size.heightPixels <= 0)
    return needed;
  // One cell more each way: some terminals count their inner border in the pixels they give.
  const int belowSixel = protocol == PictureProtocol::Sixel ? 1 : 0;
  needed.columns =
      std::max(needed.columns, cellsFor(kPictureWidth, size.columns, size.widthPixels) + 1);
  // For 24 rows of 480 pixels the picture covers 24, so 25 are needed, or 26 for sixel.
  needed.rows = std::max(needed.rows,
                         cellsFor(kPictureHeight, size.rows, size.heightPixels) + belowSixel + 1);
  return needed;
}

std::string sizeRequest(int columns, int rows) {
  // The sequence takes rows before columns, the reverse of the parameters.
  return "\x1b[8;" + std::to_string(rows) + ';' + std::to_string(columns) + 't';
}

std::string commandWithRoom(Emulator emulator, PictureProtocol protocol, int columns, int rows) {
  const std::string cells = std::to_string(columns) + 'x' + std::to_string(rows);
  switch (emulator) {
    case Emulator::Xterm:
      return std::string(protocol == PictureProtocol::Sixel ? "xterm -ti vt340" : "xterm") +
             " -geometry " + cells;
    case Emulator::Kitty:
      // The suffix c makes kitty read the numbers as cells; without it they are pixels.
      return "kitty -o initial_window_width=" + std::to_string(columns) +
             "c -o initial_window_height=" + std::to_string(rows) + 'c';
    case Emulator::Foot:
      return "foot --window-size-chars=" + cells;
    case Emulator::Unknown:
      break;
  }
  return "";
}

}  // namespace zelvane::frontends::terminal
