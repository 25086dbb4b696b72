/*
 * Draws the PC text screen as escape sequences, sending only what differs from the last update.
 * ScreenWriter remembers the cells shown and the cursor, colours and character set it left the
 * terminal with, so every string from update must be written, in order, with nothing else
 * disturbing the terminal between. A change of origin or of shell colours makes that memory void,
 * and the next update erases and draws everything. The free functions make colour sequences, tell
 * whether the last row matters and word the notice for a terminal that is too small.
 */
#include "frontends/terminal/screen_writer.h"

#include <algorithm>

namespace zelvane::frontends::terminal {

namespace {

void appendRgb(std::string& out, const base::Rgb& colour) {
  out += std::to_string(colour.r);
  out += ';';
  out += std::to_string(colour.g);
  out += ';';
  out += std::to_string(colour.b);
}

}  // namespace

std::string colourSequence(ColourPlane plane, std::uint8_t colour, ColourDepth depth) {
  colour &= 0x0F;
  // Colour 12, bright red on the PC, has bit 2 set, which becomes ANSI 1, and bit 3, which picks
  // base 90: the foreground is 91. A background ignores bit 3 and gets 41.
  if (depth == ColourDepth::Ansi16) {
    // The PC counts blue, green, red from bit 0; ANSI red, green, blue.
    const int ansi = (colour & 2) | ((colour & 1) << 2) | ((colour & 4) >> 2);
    const int base = plane == ColourPlane::Background ? 40 : (colour & 8) ? 90 : 30;
    return "\x1b[" + std::to_string(base + ansi) + 'm';
  }
  std::string out = plane == ColourPlane::Foreground ? "\x1b[38;2;" : "\x1b[48;2;";
  appendRgb(out, pc::textPalette()[colour]);
  out += 'm';
  return out;
}

bool lastRowInUse(const pc::TextScreen& screen) {
  if (screen.cursorRow >= pc::TextScreen::kRows) return true;
  for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
    const pc::TextCell& cell = screen.at(column, pc::TextScreen::kRows);
    const bool blank = cell.code == ' ' || cell.code == 0 || cell.code == 0xFF;
    // A blank still shows its background colour, so only one on black counts as empty; its
    // foreground and blink bit do not matter.
    if (!blank || (cell.attribute & 0x70) != 0) return true;
  }
  return false;
}

// Breaks text at spaces, counting bytes, and drops repeated spaces: "one two three" at width 7
// gives "one two" and "three". kUnbroken keeps its neighbours in one word and turns into a space
// only after the lines are cut.
std::vector<std::string> wrapped(std::string_view text, int columns) {
  const std::size_t width = std::size_t(std::max(columns, 1));
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // Only a word wider than a line gets here, already on a line of its own. It is cut at the
    // width, and its tail stays in line so that the next word can join it.
    while (line.size() > width) {
      lines.push_back(line.substr(0, width));
      line.erase(0, width);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  for (std::string& each : lines) std::replace(each.begin(), each.end(), kUnbroken, ' ');
  return lines;
}

std::string sizeText(long width, long height) {
  return std::to_string(width) + kUnbroken + 'x' + kUnbroken + std::to_string(height);
}

std::string tooSmallNotice(int columns, int rows, int rowsNeeded, std::string_view command) {
  std::string text = "Zelvane needs a terminal of at least " +
                     sizeText(pc::TextScreen::kColumns, rowsNeeded) + "; this one is " +
                     sizeText(columns, rows) + ". Make it larger, or press Ctrl+C to end Zelvane.";
  if (!command.empty()) text += " This opens one large enough: " + std::string(command) + '.';
  std::string out(kEraseScreen);
  // With the width unknown the whole text is one line, left to the terminal to wrap.
  const std::vector<std::string> lines = wrapped(text, columns > 0 ? columns : int(text.size()));
  // Each line gets its own move, so no line feed can scroll the screen; lines past the last row
  // are left out, unless the row count is unknown.
  for (std::size_t i = 0; i < lines.size() && (rows <= 0 || int(i) < rows); ++i)
    out += "\x1b[" + std::to_string(i + 1) + ";1H" + lines[i];
  return out;
}

void ScreenWriter::setOrigin(int column, int row) {
  column = std::max(column, 1);
  row = std::max(row, 1);
  if (column == originColumn_ && row == originRow_) return;
  originColumn_ = column;
  originRow_ = row;
  // The cells already on the terminal stand at the old place, so the next update must erase them.
  known_ = false;
}

void ScreenWriter::useShellColours(bool shellColours) {
  if (shellColours == shellColours_) return;
  shellColours_ = shellColours;
  known_ = false;
}

// Takes positions on the PC screen, from 1, and adds the origin: column 1 with the origin at 21
// goes to terminal column 21. column_ and row_ stay in screen terms.
void ScreenWriter::moveTo(std::string& out, int column, int row) {
  if (column == column_ && row == row_) return;
  out += "\x1b[" + std::to_string(row + originRow_ - 1) + ';' +
         std::to_string(column + originColumn_ - 1) + 'H';
  column_ = column;
  row_ = row;
}

void ScreenWriter::cell(std::string& out, int column, int row, const pc::TextCell& cell) {
  moveTo(out, column, row);
  // Each part on its own and only when it changed: some terminals drop a long SGR whole.
  const int blink = cell.attribute >> 7;
  int foreground = cell.attribute & 0x0F;
  // Attribute 0x9E splits into blink 1, background 1 and foreground 14.
  int background = (cell.attribute >> 4) & 0x07;
  if (shellColours_ && background == 0 && blink == 0) {
    // The reset is sent only if a colour or blink is in force. Afterwards -1 stands for the
    // terminal's own colours, and the tests for >= 0 below keep it from being sent as a colour.
    if (foreground_ != -1 || background_ != -1 || blink_ != 0) out += "\x1b[0m";
    foreground = background = -1;
    blink_ = 0;
  }
  if (blink != blink_) out += blink ? "\x1b[5m" : "\x1b[25m";
  if (foreground != foreground_ && foreground >= 0)
    out += colourSequence(ColourPlane::Foreground, std::uint8_t(foreground), depth_);
  if (background != background_ && background >= 0)
    out += colourSequence(ColourPlane::Background, std::uint8_t(background), depth_);
  blink_ = blink;
  foreground_ = foreground;
  background_ = background;
  const Glyph& glyph = glyphs_[cell.code];
  // The character set stays switched over a run of line-drawing cells, so a frame costs one enter
  // and one leave.
  if (glyph.lineDrawing != lineDrawing_) {
    out += glyph.lineDrawing ? characters_.lineDrawing.enter : characters_.lineDrawing.leave;
    lineDrawing_ = glyph.lineDrawing;
  }
  out += glyph.bytes;
  // In UTF-8, box and block glyphs may be drawn one or two columns wide, so after any glyph
  // beyond ASCII the next cell gets an explicit move. At the last column the cursor stays put.
  const bool oneColumn = !characters_.utf8 || (cell.code >= 0x20 && cell.code < 0x7F);
  if (oneColumn && column < pc::TextScreen::kColumns) {
    ++column_;
  } else {
    // Column 0 matches no cell, so the next moveTo has to send a position.
    column_ = 0;
  }
}

std::string ScreenWriter::update(const pc::TextScreen& screen, int rows) {
  rows = std::clamp(rows, 1, int(pc::TextScreen::kRows));
  std::string out;
  // Another row count also forces a full redraw, since shown_ may hold nothing current for rows
  // that were not drawn before.
  const bool full = !known_ || rows != rows_;
  rows_ = rows;
  if (full) {
    // Reset colours first: the erase fills with the current background.
    out += kEraseScreen;
    if (!characters_.utf8 && characters_.lineDrawing.usable())
      out += characters_.lineDrawing.enable + characters_.lineDrawing.leave;
    lineDrawing_ = false;
    // These values match the terminal just after the reset and erase; position 0 forces a move
    // before the first cell.
    column_ = row_ = 0;
    blink_ = 0;
    foreground_ = background_ = -1;  // the terminal's own colours
  }
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      const std::size_t index = std::size_t(row - 1) * pc::TextScreen::kColumns + (column - 1);
      const pc::TextCell& now = screen.cells[index];
      if (!full && shown_[index] == now) continue;
      cell(out, column, row, now);
      shown_[index] = now;
    }
  }
  // Whatever is written next, by us or by the shell, is text.
  if (lineDrawing_) {
    out += characters_.lineDrawing.leave;
    lineDrawing_ = false;
  }
  const int cursorColumn = std::clamp(screen.cursorColumn, 1, int(pc::TextScreen::kColumns));
  // A cursor below the rows shown is held on the last of them.
  const int cursorRow = std::clamp(screen.cursorRow, 1, rows);
  // Drawing leaves the cursor after the last changed cell, so it is put back here; if nothing
  // moved, nothing is sent.
  moveTo(out, cursorColumn, cursorRow);
  if (full || screen.cursorVisible != shownCursorVisible_) {
    out += screen.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    shownCursorVisible_ = screen.cursorVisible;
  }
  known_ = true;
  return out;
}

}  // namespace zelvane::frontends::terminal
