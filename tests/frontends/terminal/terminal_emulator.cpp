/*
 * Interprets a program's output as a terminal would and keeps the screen, cursor, scrollback and
 * counters for tests to inspect. feed cuts the bytes into characters, which go to put, and control
 * sequences, which go to control and from there, for colours, to select. select changes only the
 * pen; put copies the pen into the cell it writes, and erasing takes the pen's background. A
 * sequence or character cut off at the end of one feed waits in pending_ for the next. Sequences
 * with no handling here are listed in unknown, so a test can insist that there were none.
 */
#include "tests/frontends/terminal/terminal_emulator.h"

#include <algorithm>
#include <cstdlib>

namespace zelvane::tests {

namespace {

// The VT100 line-drawing set from ` to ~, with the block and arrows terminfo adds at 0 + , - .
char32_t lineDrawingGlyph(char32_t c) {
  static constexpr char32_t kFromBackquote[] = {U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°', U'±',
                                                U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼', U'⎺',
                                                U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴', U'┬',
                                                U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·'};
  // The table has one entry for each character from ` to ~, so q, 17 places after `, gives the
  // horizontal line.
  if (c >= U'`' && c <= U'~') return kFromBackquote[c - U'`'];
  switch (c) {
    case U'0':
      return U'█';
    case U'+':
      return U'→';
    case U',':
      return U'←';
    case U'-':
      return U'↑';
    case U'.':
      return U'↓';
    default:
      return c;
  }
}

std::vector<int> numbersOf(std::string_view text) {
  std::vector<int> values;
  std::string current;
  // Runs one step past the end to store the last number. An empty place gives -1, so "1;;3" is 1,
  // -1, 3, and an empty text gives a single -1.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';') {
      values.push_back(current.empty() ? -1 : std::atoi(current.c_str()));
      current.clear();
    } else {
      current += text[i];
    }
  }
  return values;
}

}  // namespace

TerminalEmulator::TerminalEmulator(int columns, int rows, int ambiguousWidth)
    : columns_(columns),
      rows_(rows),
      ambiguousWidth_(ambiguousWidth),
      cells_(std::size_t(columns * rows)) {}

// Columns and rows count from 1, and the caller has to stay within the screen.
const EmulatedCell& TerminalEmulator::at(int column, int row) const {
  return cells_[std::size_t((row - 1) * columns_ + (column - 1))];
}

void TerminalEmulator::put(char32_t character) {
  // Something is written again, so the next time the screen becomes blank counts as a new clear.
  clearCounted_ = false;
  if (cursorColumn > columns_) {
    // Pending wrap from the last column.
    cursorColumn = 1;
    lineFeed();
  }
  EmulatedCell cell = pen_;
  cell.character = lineDrawing() ? lineDrawingGlyph(character) : character;
  cells_[std::size_t((cursorRow - 1) * columns_ + (cursorColumn - 1))] = cell;
  // Width only moves the cursor; the second column's cell is left as it was. It goes by the
  // character received, so q drawn as a line still takes one column.
  const int width = character < 0x80 ? 1 : ambiguousWidth_;
  if (cursorColumn + width > columns_) {
    // At column 80 of 80 the cursor goes to 81 with autowrap, and the wrap happens only when
    // another character comes. Without autowrap it stays at 80 and the next character overwrites
    // the cell.
    cursorColumn = autowrap ? columns_ + 1 : columns_;
  } else {
    cursorColumn += width;
  }
}

// Keeps the column. On the last row the top row moves to scrollback and a blank one, in the pen's
// background, comes in below.
void TerminalEmulator::lineFeed() {
  if (cursorRow < rows_) {
    ++cursorRow;
    return;
  }
  ++scrolls;
  std::string top;
  for (int column = 1; column <= columns_; ++column) {
    const char32_t c = at(column, 1).character;
    // Scrollback keeps one byte for each cell, so columns still line up, but colours and other
    // characters are lost.
    top += c < 0x80 ? char(c) : '?';
  }
  top.erase(top.find_last_not_of(' ') + 1);
  scrollback.push_back(top);
  cells_.erase(cells_.begin(), cells_.begin() + columns_);
  cells_.resize(std::size_t(columns_ * rows_), EmulatedCell{' ', std::nullopt, pen_.background});
}

void TerminalEmulator::resize(int columns, int rows) {
  std::vector<std::vector<EmulatedCell>> lines;
  for (int row = 1; row <= rows_; ++row)
    lines.emplace_back(cells_.begin() + (row - 1) * columns_, cells_.begin() + row * columns_);
  // Rows leave at the top only while the cursor is below the new last row. From 25 rows to 20 with
  // the cursor on row 25, five go to scrollback; with the cursor on row 10 none do, and the bottom
  // five are cut off further down.
  while (int(lines.size()) > rows && cursorRow > rows) {
    std::string top;
    for (const EmulatedCell& cell : lines.front())
      top += cell.character < 0x80 ? char(cell.character) : '?';
    top.erase(top.find_last_not_of(' ') + 1);
    scrollback.push_back(top);
    lines.erase(lines.begin());
    --cursorRow;
  }
  // A taller screen takes rows back from scrollback, newest first, and the cursor moves down with
  // its text.
  while (int(lines.size()) < rows && !scrollback.empty()) {
    std::vector<EmulatedCell> line(static_cast<std::size_t>(columns_));
    for (std::size_t i = 0; i < scrollback.back().size() && i < line.size(); ++i)
      line[i].character = char32_t(std::uint8_t(scrollback.back()[i]));
    lines.insert(lines.begin(), line);
    scrollback.pop_back();
    ++cursorRow;
  }
  lines.resize(std::size_t(rows), std::vector<EmulatedCell>(std::size_t(columns_)));
  cells_.clear();
  for (auto& line : lines) {
    // Lines are cut or padded to the new width, not wrapped again.
    line.resize(std::size_t(columns));
    cells_.insert(cells_.end(), line.begin(), line.end());
  }
  columns_ = columns;
  rows_ = rows;
  cursorColumn = std::min(cursorColumn, columns);
  cursorRow = std::min(cursorRow, rows);
}

void TerminalEmulator::select(std::string_view parameters) {
  const std::vector<int> p = numbersOf(parameters);
  longestSgr = std::max(longestSgr, int(p.size()));
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    // Covers both 0 and a missing number, so a bare \x1b[m resets the pen too.
    if (n <= 0) {
      pen_ = {};
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 25) {
      pen_.blink = false;
    } else if (n == 39) {
      pen_.foreground.reset();
    } else if (n == 49) {
      pen_.background.reset();
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || (n >= 40 && n <= 47)) {
      // The 16 ANSI colours, shown in the PC's values by this terminal's palette.
      const int ansi = n % 10;
      // ANSI and PC colours have red and blue in swapped bits, so bits 0 and 2 change places: 33
      // gives 3 and then 6, brown; 94 gives 4 and then 1, plus 8 for bright, so 9.
      const int pc = (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2) | (n >= 90 ? 8 : 0);
      (n >= 40 && n <= 47 ? pen_.background : pen_.foreground) = pc::textPalette()[pc];
    } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      const base::Rgb colour{std::uint8_t(p[i + 2]), std::uint8_t(p[i + 3]),
                             std::uint8_t(p[i + 4])};
      (n == 38 ? pen_.foreground : pen_.background) = colour;
      // Steps over the 2 and the three colour values, which would otherwise be read as attributes
      // of their own.
      i += 4;
    } else {
      unknown.push_back("SGR " + std::to_string(n));
    }
  }
}

// Counts a screen erased piece by piece as one clear, at the moment its last cell turns blank in
// the default colours. The flag keeps further erases of the blank screen from counting until put
// writes again.
void TerminalEmulator::countClear() {
  if (clearCounted_) return;
  for (const EmulatedCell& cell : cells_)
    if (cell.character != ' ' || cell.foreground || cell.background || cell.blink) return;
  ++clears;
  clearCounted_ = true;
}

void TerminalEmulator::control(std::string_view parameters, char final) {
  const std::vector<int> p = numbersOf(parameters);
  // A missing or zero parameter means the default.
  const auto first = [&](int fallback) { return p.empty() || p[0] <= 0 ? fallback : p[0]; };
  if (final == 'H') {
    cursorRow = std::clamp(first(1), 1, rows_);
    cursorColumn = std::clamp(p.size() > 1 && p[1] > 0 ? p[1] : 1, 1, columns_);
  } else if (final == 'J' && parameters == "2") {
    std::fill(cells_.begin(), cells_.end(), EmulatedCell{' ', std::nullopt, pen_.background});
    ++clears;
  } else if (final == 'J' && (parameters.empty() || parameters == "0")) {
    // With a wrap pending the cursor is one past the last column, so it is brought back to stay in
    // its row.
    const auto from =
        cells_.begin() + (cursorRow - 1) * columns_ + (std::min(cursorColumn, columns_) - 1);
    std::fill(from, cells_.end(), EmulatedCell{' ', std::nullopt, pen_.background});
    countClear();
  } else if (final == 'K' && parameters == "2") {
    const auto row = cells_.begin() + (cursorRow - 1) * columns_;
    std::fill(row, row + columns_, EmulatedCell{' ', std::nullopt, pen_.background});
    countClear();
  } else if (final == 'm') {
    select(parameters);
  } else if ((final == 'h' || final == 'l') && parameters == "?25") {
    cursorVisible = final == 'h';
  } else if ((final == 'h' || final == 'l') && parameters == "?7") {
    autowrap = final == 'h';
  } else if ((final == 'h' || final == 'l') && parameters == "?1") {
    keypadTransmit = final == 'h';
  } else {
    unknown.push_back("CSI " + std::string(parameters) + final);
  }
}

void TerminalEmulator::feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(pending_[k]); };
  while (i < pending_.size()) {
    const unsigned char b = byte(i);
    if (b == 0x1B) {
      // Each break leaves i at the start of the unfinished piece, so that it is read again from
      // there once more bytes come.
      if (i + 1 >= pending_.size()) break;
      const char kind = pending_[i + 1];
      if (kind == '[') {
        std::size_t k = i + 2;
        while (k < pending_.size() && (byte(k) < 0x40 || byte(k) > 0x7E)) ++k;
        // Parameters run up to the first byte from 0x40 to 0x7E, which names the function.
        if (k == pending_.size()) break;
        control(std::string_view(pending_).substr(i + 2, k - i - 2), pending_[k]);
        i = k + 1;
      } else if (kind == '_' || kind == 'P') {
        const std::size_t end = pending_.find("\x1b\\", i + 2);
        if (end == std::string::npos) break;
        strings.push_back(pending_.substr(i + 2, end - i - 2));
        i = end + 2;
      } else if (kind == '(' || kind == ')') {
        if (i + 2 >= pending_.size()) break;
        const char set = pending_[i + 2];
        if (set == '0' || set == 'B') {
          drawingSet_[kind == ')' ? 1 : 0] = set == '0';
        } else {
          unknown.push_back(std::string("ESC ") + kind + set);
        }
        i += 3;
      } else if (kind == '=' || kind == '>') {
        // The keypad's mode, which goes with the cursor keys' in keypadTransmit.
        i += 2;
      } else {
        unknown.push_back(std::string("ESC ") + kind);
        i += 2;
      }
    } else if (b == 0x07) {
      ++bells;
      ++i;
    } else if (b == 0x18) {
      ++cancels;
      ++i;
    } else if (b == 0x0E || b == 0x0F) {
      shifted_ = b == 0x0E;
      ++i;
    } else if (b == '\r') {
      cursorColumn = 1;
      ++i;
    } else if (b == '\n') {
      lineFeed();
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      unknown.push_back("C0 " + std::to_string(b));
      ++i;
    } else if (b < 0x80) {
      put(b);
      ++i;
    } else {
      // The lead byte gives the length of a UTF-8 character. For E2 96 91 that is 3, the mask 0x7F
      // >> 3 leaves 2, and six bits from each further byte make U+2591.
      const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (length == 1) {
        unknown.push_back("byte " + std::to_string(b));
        ++i;
        continue;
      }
      if (i + std::size_t(length) > pending_.size()) break;
      char32_t c = b & (0x7F >> length);
      for (int k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
      put(c);
      i += std::size_t(length);
    }
  }
  // Drops what was handled and keeps the unfinished rest.
  pending_.erase(0, i);
}

}  // namespace zelvane::tests
