/*
 * Turns the screen's character codes into UTF-8 lines, row by row down to the cursor.
 */
#include "screen/final_screen.h"

#include <algorithm>

#include "pc/cp437.h"

namespace zelvane::platform {

namespace {

// Codes that show as an empty cell.
bool blank(std::uint8_t code) {
  return code == ' ' || code == 0 || code == 0xFF;
}

}  // namespace

std::string finalScreenText(const TextScreen& text) {
  std::string out;
  // Whatever the cursor holds, at least one row is read and none past the last.
  const int lastRow = std::clamp(text.cursorRow, 1, TextScreen::kRows);
  for (int row = 1; row <= lastRow; ++row) {
    // Columns count from 1, so an end of 0 means a blank row, which still gives its line break.
    int end = TextScreen::kColumns;
    while (end > 0 && blank(text.at(end, row).code)) --end;
    for (int column = 1; column <= end; ++column) out += cp437ToUtf8(text.at(column, row).code);
    out += '\n';
  }
  return out;
}

}  // namespace zelvane::platform
