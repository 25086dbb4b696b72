/*
 * Turns the text screen into plain UTF-8 lines, reading only each cell's character code and none
 * of its colours.
 */
#include "frontends/pixels/final_screen.h"

#include <algorithm>

#include "pc/cp437.h"

namespace zelvane::frontends::pixels {

namespace {

// Codes that show as an empty cell.
bool blank(std::uint8_t code) {
  return code == ' ' || code == 0 || code == 0xFF;
}

}  // namespace

std::string finalScreenText(const pc::TextScreen& text) {
  std::string out;
  const int lastRow = std::clamp(text.cursorRow, 1, pc::TextScreen::kRows);
  for (int row = 1; row <= lastRow; ++row) {
    // Columns count from 1, so an end of 0 means a blank row, which still gives its newline.
    int end = pc::TextScreen::kColumns;
    while (end > 0 && blank(text.at(end, row).code)) --end;
    for (int column = 1; column <= end; ++column) out += pc::cp437ToUtf8(text.at(column, row).code);
    out += '\n';
  }
  return out;
}

}  // namespace zelvane::frontends::pixels
