#pragma once
// Just enough of a terminal to read back what the front end sends: cursor moves, clears,
// true-colour attributes, cursor visibility, autowrap, UTF-8 glyphs and the VT100 line-drawing
// set (designated as G0 or G1, shifted in and out). Anything else it is sent is kept in
// unknown, so a test can insist there is nothing else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/display.h"

namespace zelvane::tests {

struct EmulatedCell {
  char32_t character = ' ';
  std::optional<base::Rgb> foreground;  // nullopt: the terminal's default
  std::optional<base::Rgb> background;
  bool blink = false;
};

class TerminalEmulator {
 public:
  // ambiguousWidth 2 draws every glyph beyond ASCII two columns wide, as terminals set for
  // East Asian text do.
  explicit TerminalEmulator(int columns = 80, int rows = 25, int ambiguousWidth = 1);

  void feed(std::string_view bytes);
  const EmulatedCell& at(int column, int row) const;
  // A new size, as foot takes it: fewer rows push the top ones into the scrollback where the
  // cursor would fall off; more rows bring lines back from the scrollback above the screen.
  void resize(int columns, int rows);

  int cursorColumn = 1;
  int cursorRow = 1;
  bool cursorVisible = true;
  bool autowrap = true;
  bool keypadTransmit = false;  // application cursor keys and keypad (ESC [ ? 1 h, ESC =)
  int clears = 0;
  int bells = 0;
  int scrolls = 0;
  int longestSgr = 0;                // the most parameters any one SGR sequence carried
  std::vector<std::string> strings;  // the bodies of APC and DCS strings
  // Rows scrolled off the top by line feeds, oldest first, trailing blanks cut; a clear
  // keeps nothing, as xterm's does.
  std::vector<std::string> scrollback;
  int cancels = 0;  // CAN bytes, which some terminals draw
  // Whether the set in use now is the line-drawing one (what a screen left behind shows).
  bool lineDrawing() const { return drawingSet_[shifted_ ? 1 : 0]; }
  std::vector<std::string> unknown;

 private:
  void put(char32_t character);
  void control(std::string_view parameters, char final);
  void select(std::string_view parameters);
  void lineFeed();
  // An erase that leaves the whole screen blank in the default colours counts as a clear,
  // once until something is drawn.
  void countClear();

  int columns_;
  int rows_;
  int ambiguousWidth_;
  std::vector<EmulatedCell> cells_;
  EmulatedCell pen_;
  std::string pending_;
  bool clearCounted_ = false;
  bool drawingSet_[2] = {false, false};  // G0, G1
  bool shifted_ = false;                 // SO: G1 in use
};

}  // namespace zelvane::tests
