#include "frontends/terminal/screen_writer.h"

#include <algorithm>

#include "pc/cp437.h"

namespace zelvane::platform::terminal {

namespace {

const std::string& glyph(std::uint8_t code) {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (int c = 0; c < 256; ++c) table[c] = cp437ToUtf8(std::uint8_t(c));
    return table;
  }();
  return glyphs[code];
}

void appendRgb(std::string& out, const Rgb& colour) {
  out += std::to_string(colour.r);
  out += ';';
  out += std::to_string(colour.g);
  out += ';';
  out += std::to_string(colour.b);
}

}  // namespace

std::string colourSequence(ColourPlane plane, std::uint8_t colour) {
  std::string out = plane == ColourPlane::Foreground ? "\x1b[38;2;" : "\x1b[48;2;";
  appendRgb(out, textPalette()[colour & 0x0F]);
  out += 'm';
  return out;
}

std::string tooSmallNotice(int columns, int rows) {
  std::string text = "Zelvane needs a terminal of at least 80 x 25; this one is " +
                     std::to_string(columns) + " x " + std::to_string(rows);
  if (columns > 0 && text.size() > std::size_t(columns)) text.resize(std::size_t(columns));
  return "\x1b[0m\x1b[2J\x1b[1;1H" + text;
}

void ScreenWriter::moveTo(std::string& out, int column, int row) {
  if (column == column_ && row == row_) return;
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
  column_ = column;
  row_ = row;
}

void ScreenWriter::cell(std::string& out, int column, int row, const TextCell& cell) {
  moveTo(out, column, row);
  // Each part on its own and only when it changed: some terminals drop a long SGR whole.
  const int blink = cell.attribute >> 7;
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  if (blink != blink_) out += blink ? "\x1b[5m" : "\x1b[25m";
  if (foreground != foreground_)
    out += colourSequence(ColourPlane::Foreground, std::uint8_t(foreground));
  if (background != background_)
    out += colourSequence(ColourPlane::Background, std::uint8_t(background));
  blink_ = blink;
  foreground_ = foreground;
  background_ = background;
  out += glyph(cell.code);
  // Box and block glyphs may be drawn one or two columns wide, so after any glyph beyond
  // ASCII the next cell gets an explicit move. At the last column the cursor stays put.
  const bool ascii = cell.code >= 0x20 && cell.code < 0x7F;
  if (ascii && column < TextScreen::kColumns) {
    ++column_;
  } else {
    column_ = 0;
  }
}

std::string ScreenWriter::update(const TextScreen& screen) {
  std::string out;
  const bool full = !known_;
  if (full) {
    // Reset colours first: the clear fills with the current background.
    out += "\x1b[0m\x1b[2J";
    column_ = row_ = 0;
    blink_ = 0;
    foreground_ = background_ = -1;  // the terminal's own colours
  }
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const std::size_t index = std::size_t(row - 1) * TextScreen::kColumns + (column - 1);
      const TextCell& now = screen.cells[index];
      if (!full && shown_[index] == now) continue;
      cell(out, column, row, now);
      shown_[index] = now;
    }
  }
  const int cursorColumn = std::clamp(screen.cursorColumn, 1, int(TextScreen::kColumns));
  const int cursorRow = std::clamp(screen.cursorRow, 1, int(TextScreen::kRows));
  moveTo(out, cursorColumn, cursorRow);
  if (full || screen.cursorVisible != shownCursorVisible_) {
    out += screen.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    shownCursorVisible_ = screen.cursorVisible;
  }
  known_ = true;
  return out;
}

}  // namespace zelvane::platform::terminal
