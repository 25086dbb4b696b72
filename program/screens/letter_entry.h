#pragma once
#include <cstdint>

namespace zelvane {

// The letter dialog: three characters, each a letter or a blank, typed into the cells of a
// box and left in letterChoice. Backspace steps back; ESC ends the program.
void enterLetters();
// At column 25 of the row: the left end, the fill 28 times, the right end.
void drawBoxRow(std::int16_t row, int left, int fill, int right);
// One key for the cell at (column, row), which is blanked first. ESC ends the program.
int readSlotKey(std::int16_t column, std::int16_t row);

}  // namespace zelvane
