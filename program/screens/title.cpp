#include "program/screens/title.h"

#include "pc/console.h"

namespace zelvane {

namespace {

struct TitleBand {
  std::int16_t column;
  std::int16_t row;
  int colour;
  const char* text;
};

// The name steps down the three bands as they step right.
constexpr TitleBand kBands[] = {
    {29, 5, 9, "  Z  E  L           "},
    {31, 6, 11, "         V  A  N    "},
    {33, 7, 15, "                E  "},
};

constexpr int kShades[] = {176, 177, 178, 219};

}  // namespace

void showTitleScreen() {
  _setcursortype(0);
  textbackground(0);
  clrscr();
  drawShadedPanel(20, 3, 60, 11);
  for (const TitleBand& band : kBands) {
    textcolor(band.colour);
    gotoxy(band.column, band.row);
    cputs(band.text);
  }
  textcolor(7);
  gotoxy(29, 19);
  cputs("Hit any key to continue");
  // An extended key is one key press: its scan code must not become the dialog's first letter.
  if (getch() == 0 && kbhit()) getch();
  textcolor(15);
  _setcursortype(2);
}

void drawShadedPanel(std::int16_t firstColumn, std::int16_t firstRow, std::int16_t lastColumn,
                     std::int16_t lastRow) {
  textcolor(15);
  for (std::int16_t column = firstColumn; column <= lastColumn; ++column) {
    for (std::int16_t row = firstRow; row <= lastRow; ++row) {
      gotoxy(column, row);
      putch(kShades[(row - firstRow) * 4 / 9]);
    }
  }
}

void showExitScreen() {
  clrscr();
  cputs("Zelvane\n\rVersion 1.0\n\r");
  cputs("\n\r");
  exit(1);
}

}  // namespace zelvane
