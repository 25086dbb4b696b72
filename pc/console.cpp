/*
 * Keeps the text screen and the key queue in the shared display() state, leaving the bell, key
 * input and the end of the process to the front end. Text goes down one path: cprintf formats,
 * cputs walks the string, and putch stores cells, moves the cursor and scrolls.
 */
#include "pc/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/front_end.h"

namespace zelvane {

using pc::display;
using pc::TextScreen;

namespace {

// Copying forwards works although the ranges overlap, as each cell lands one row before its
// source. The freed bottom row takes the current attribute.
void scrollUp(TextScreen& text) {
  std::copy(text.cells.begin() + TextScreen::kColumns, text.cells.end(), text.cells.begin());
  std::fill(text.cells.end() - TextScreen::kColumns, text.cells.end(),
            pc::TextCell{' ', text.attribute});
}

void lineFeed(TextScreen& text) {
  if (text.cursorRow == TextScreen::kRows) {
    scrollUp(text);
  } else {
    ++text.cursorRow;
  }
}

}  // namespace

void clrscr() {
  TextScreen& text = display().text;
  text.cells.fill(pc::TextCell{' ', text.attribute});
  text.cursorColumn = 1;
  text.cursorRow = 1;
}

void gotoxy(int column, int row) {
  // Out-of-range positions are ignored, as the PC console did.
  if (column < 1 || column > TextScreen::kColumns || row < 1 || row > TextScreen::kRows) return;
  display().text.cursorColumn = column;
  display().text.cursorRow = row;
}

void textcolor(int colour) {
  std::uint8_t& attribute = display().text.attribute;
  // Bits 4 to 6 hold the background: attribute 0x1F with colour 4 becomes 0x14. Bit 7 is cleared
  // here and by textbackground.
  attribute = std::uint8_t((attribute & 0x70) | (colour & 0x0F));
}

void textbackground(int colour) {
  std::uint8_t& attribute = display().text.attribute;
  attribute = std::uint8_t((attribute & 0x0F) | ((colour & 0x07) << 4));
}

void _setcursortype(int type) {
  display().text.cursorVisible = type != 0;
}

void putch(int code) {
  TextScreen& text = display().text;
  switch (code & 0xFF) {
    case 7:
      ++display().bells;
      pc::frontEnd().bell();
      return;
    case 8:
      if (text.cursorColumn > 1) --text.cursorColumn;
      return;
    case 10:
      lineFeed(text);
      return;
    case 13:
      text.cursorColumn = 1;
      return;
    default:
      break;
  }
  text.at(text.cursorColumn, text.cursorRow) = {std::uint8_t(code), text.attribute};
  // Writing at column 80 of row 25 leaves the cursor at column 1 of row 25, with the screen
  // already scrolled up by one.
  if (++text.cursorColumn > TextScreen::kColumns) {
    text.cursorColumn = 1;
    lineFeed(text);
  }
}

void cputs(const char* text) {
  for (; *text != '\0'; ++text) putch(static_cast<unsigned char>(*text));
}

int cprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf only measures but uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return length;
  }
  std::vector<char> formatted(std::size_t(length) + 1);
  std::vsnprintf(formatted.data(), formatted.size(), format, again);
  va_end(again);
  cputs(formatted.data());
  return length;
}

int getch() {
  auto& keys = display().keys;
  // waitForKey must return with a key queued, since front() on an empty queue is undefined.
  if (keys.empty()) pc::frontEnd().waitForKey();
  const int code = keys.front();
  keys.pop_front();
  return code;
}

int kbhit() {
  auto& keys = display().keys;
  if (keys.empty()) pc::frontEnd().pollKeys();
  return keys.empty() ? 0 : 1;
}

int toupper(int code) {
  return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
}

void exit(int status) {
  pc::frontEnd().exitProcess(status);
  std::_Exit(status);  // a front end that returned still ends the process
}

}  // namespace zelvane
