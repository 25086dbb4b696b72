#pragma once
// The text screen as the bytes that show it on an xterm-like terminal, at the top left.
#include <array>
#include <string>

#include "pc/display.h"

namespace zelvane::platform::terminal {

class ScreenWriter {
 public:
  // The bytes that make the terminal show screen: everything the first time and after
  // invalidate(), else only the cells that changed, then the cursor as the screen has it.
  std::string update(const TextScreen& screen);
  // The terminal's content is no longer what was last sent (cleared, resized, resumed).
  void invalidate() { known_ = false; }

 private:
  void moveTo(std::string& out, int column, int row);
  void cell(std::string& out, int column, int row, const TextCell& cell);

  bool known_ = false;
  std::array<TextCell, TextScreen::kColumns * TextScreen::kRows> shown_{};
  bool shownCursorVisible_ = false;
  // Where the terminal's cursor is while drawing; 0 when not known.
  int column_ = 0;
  int row_ = 0;
  // What the terminal draws with now; -1 when not known.
  int blink_ = -1;
  int foreground_ = -1;
  int background_ = -1;
};

enum class ColourPlane { Foreground, Background };
// The SGR sequence that sets one PC text colour (0 to 15) in true colour.
std::string colourSequence(ColourPlane plane, std::uint8_t colour);

// Clears the terminal and says on its first line that it is too small.
std::string tooSmallNotice(int columns, int rows);

}  // namespace zelvane::platform::terminal
