/*
 * Runs the letter dialog as repeated passes over three slots, with kEmpty marking a slot still to
 * be asked for. Each pass of enterLetters asks only the empty slots, from left to right. Backspace
 * empties slots and sets goBack, which cuts the pass short and starts another at the first empty
 * slot.
 */
#include "program/screens/letter_entry.h"

#include "pc/console.h"
#include "program/records.h"
#include "program/screens/title.h"

namespace zelvane {

namespace {

// Must be a code that accepted() rejects, or the entry loops would skip an empty slot.
constexpr std::uint8_t kEmpty = 4;
constexpr int kEsc = 27;
constexpr int kBackspace = 8;

bool accepted(std::uint8_t code) {
  return code == ' ' || (code >= 'A' && code <= 'Z');
}

// Slots 1 and 2: Backspace empties this slot and the one before and asks again from there.
void askLaterSlot(int slot, std::int16_t column, std::int16_t row, bool& goBack) {
  std::uint8_t* slots = letterChoice.slots;
  while (!goBack && !accepted(slots[slot])) {
    const int code = readSlotKey(column, row);
    if (code == kBackspace) {
      slots[slot - 1] = kEmpty;
      slots[slot] = kEmpty;
      goBack = true;
    } else {
      // A rejected key is stored and shown as well; the loop then asks again, and readSlotKey
      // blanks the cell.
      slots[slot] = static_cast<std::uint8_t>(toupper(code));
      putch(slots[slot]);
    }
  }
}

}  // namespace

void drawBoxRow(std::int16_t row, int left, int fill, int right) {
  gotoxy(25, row);
  putch(left);
  for (int i = 0; i < 28; ++i) putch(fill);
  putch(right);
}

int readSlotKey(std::int16_t column, std::int16_t row) {
  gotoxy(column, row);
  putch(' ');
  // putch moved the cursor on, so it is put back for the typed character.
  gotoxy(column, row);
  const int code = getch();
  if (code == kEsc) showExitScreen();
  return code;
}

void enterLetters() {
  std::uint8_t* slots = letterChoice.slots;
  clrscr();
  gotoxy(20, 2);
  cputs("Enter 3 letters to put in the stereogram");
  gotoxy(32, 20);
  cputs("Press ESC to Exit");
  drawBoxRow(4, 218, 196, 191);
  for (std::int16_t row = 5; row <= 11; ++row) drawBoxRow(row, 179, 32, 179);
  drawBoxRow(12, 192, 196, 217);
  // Letters left from the previous picture would otherwise count as already entered.
  slots[0] = slots[1] = slots[2] = kEmpty;

  bool goBack = true;
  while (goBack) {
    // 25 blanks cover the equally long prompt that a Backspace at the end leaves behind.
    gotoxy(27, 14);
    cprintf("                         ");
    goBack = false;
    if (slots[0] == kEmpty) {
      // Backspace means nothing here: it is rejected like any other key.
      while (!accepted(slots[0])) {
        slots[0] = static_cast<std::uint8_t>(toupper(readSlotKey(28, 6)));
        putch(slots[0]);
      }
    }
    if (slots[1] == kEmpty) askLaterSlot(1, 40, 8, goBack);
    // Without the goBack test, a Backspace in slot 1 would ask for slot 2 before slot 0.
    if (slots[2] == kEmpty && !goBack) askLaterSlot(2, 51, 10, goBack);
    if (!goBack) {
      gotoxy(27, 14);
      cprintf("Press any key to Continue");
      const int code = getch();
      if (code == kEsc) showExitScreen();
      if (code == kBackspace) {
        // Only the last slot is emptied, so the next pass keeps the first two letters.
        slots[2] = kEmpty;
        goBack = true;
      }
    }
  }
}

}  // namespace zelvane
