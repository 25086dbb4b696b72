#pragma once
// The text screen as the bytes that show it on an xterm-like terminal.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/character_set.h"
#include "pc/display.h"

namespace zelvane::frontends::terminal {

// How the terminal is told a colour: the PC's own values in 24 bits, or the nearest of its 16
// ANSI colours, whatever its palette makes of them.
enum class ColourDepth { Direct, Ansi16 };

class ScreenWriter {
 public:
  explicit ScreenWriter(ColourDepth depth = ColourDepth::Direct,
                        const CharacterSet& characters = {})
      : depth_(depth), characters_(characters), glyphs_(glyphsFor(characters)) {}

  // The bytes that make the terminal show the first rows of screen: everything the first
  // time and after invalidate() or a change of rows, else only the cells that changed, then
  // the cursor as the screen has it (on the last row shown at most). The terminal is left out
  // of line-drawing mode.
  std::string update(const pc::TextScreen& screen, int rows = pc::TextScreen::kRows);
  // The terminal's content is no longer what was last sent (cleared, resized, resumed).
  void invalidate() { known_ = false; }
  // Where the screen's top left cell stands on the terminal, 1-based; from the next update.
  void setOrigin(int column, int row);
  // The terminal's row where the last update left the cursor; 0 before any.
  int cursorRowOnTerminal() const { return row_ > 0 ? row_ + originRow_ - 1 : 0; }
  // Cells on the PC's black in the terminal's own colours, the rest as they are: a screen
  // left behind for the shell, which on a light terminal must not stay a black block.
  void useShellColours(bool shellColours);

 private:
  void moveTo(std::string& out, int column, int row);
  void cell(std::string& out, int column, int row, const pc::TextCell& cell);

  ColourDepth depth_;
  CharacterSet characters_;
  Glyphs glyphs_;
  bool known_ = false;
  int originColumn_ = 1;
  int originRow_ = 1;
  bool shellColours_ = false;
  int rows_ = 0;
  std::array<pc::TextCell, pc::TextScreen::kColumns * pc::TextScreen::kRows> shown_{};
  bool shownCursorVisible_ = false;
  // Where the terminal's cursor is while drawing; 0 when not known.
  int column_ = 0;
  int row_ = 0;
  // What the terminal draws with now; -1 when not known.
  int blink_ = -1;
  int foreground_ = -1;
  int background_ = -1;
  bool lineDrawing_ = false;
};

// Erases the whole screen in the terminal's own colours, from row 2 down and then row 1: VTE,
// qterminal and tmux (its scroll-on-clear) keep a screen that is erased whole, or from its
// top left, in the scrollback, which would fill it with the program's screens and blank pages.
constexpr std::string_view kEraseScreen = "\x1b[0m\x1b[2;1H\x1b[J\x1b[1;1H\x1b[2K";

enum class ColourPlane { Foreground, Background };
// The SGR sequence that sets one PC text colour (0 to 15).
std::string colourSequence(ColourPlane plane, std::uint8_t colour,
                           ColourDepth depth = ColourDepth::Direct);

// Whether the program's text uses the screen's last row (a character or a colour there, or
// the cursor): if not, a terminal one row short shows all of it.
bool lastRowInUse(const pc::TextScreen& screen);

// text broken at blanks into lines of at most columns characters (a longer word is cut).
// kUnbroken is a blank where no line may break: it shows as a blank.
constexpr char kUnbroken = '\x1f';
std::vector<std::string> wrapped(std::string_view text, int columns);
// "width x height", kept on one line by wrapped().
std::string sizeText(long width, long height);

// Clears the terminal and says from its first line, wrapped to its width, that it is too
// small for what needs columns x rowsNeeded, and that Ctrl+C ends the program; then the
// command that opens one large enough, where there is one.
std::string tooSmallNotice(int columns, int rows, int rowsNeeded = pc::TextScreen::kRows,
                           std::string_view command = {});

}  // namespace zelvane::frontends::terminal
