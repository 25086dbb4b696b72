/*
 * Runs the text console calls and checks what they leave on the display: characters, attributes,
 * cursor and bell count. The Machine fixture supplies the display and a front end that plays typed
 * keys, and each test acts through the program's own calls before it reads that state. Columns and
 * rows count from 1, up to 80 and 25.
 */
#include "pc/console.h"

#include "tests/harness.h"

namespace zelvane::tests {
namespace {

class Console : public Machine {};

TEST_F(Console, WritesAtTheCursorInTheCurrentAttribute) {
  textcolor(14);
  textbackground(1);
  gotoxy(10, 3);
  cputs("Hi");
  EXPECT_EQ(row(3), "         Hi");
  // The background sits in the high four bits and the foreground in the low four: 1 * 16 + 14 is
  // 0x1E.
  EXPECT_EQ(attributeAt(10, 3), 0x1E);
  EXPECT_EQ(display().text.cursorColumn, 12);
  // textcolor keeps the background and textbackground the foreground.
  textcolor(3);
  EXPECT_EQ(display().text.attribute, 0x13);
  textbackground(7);
  EXPECT_EQ(display().text.attribute, 0x73);
}

TEST_F(Console, ControlCodesMoveTheCursorOrRingWithoutWriting) {
  struct Case {
    const char* name;
    int startColumn, startRow;
    int code;
    int column, row, bells;
  };
  const Case cases[] = {
      {"bell", 5, 5, 7, 5, 5, 1},
      {"backspace", 5, 5, 8, 4, 5, 0},
      {"backspace stops at column 1", 1, 5, 8, 1, 5, 0},
      {"line feed keeps the column", 5, 5, 10, 5, 6, 0},
      {"carriage return", 5, 5, 13, 1, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clrscr();
    gotoxy(1, 5);
    cputs("abcdefgh");
    gotoxy(c.startColumn, c.startRow);
    // The bell count keeps running across the cases, so only the difference belongs to this one.
    const int bellsBefore = display().bells;
    putch(c.code);
    EXPECT_EQ(row(5), "abcdefgh");  // nothing erased or written
    EXPECT_EQ(display().text.cursorColumn, c.column);
    EXPECT_EQ(display().text.cursorRow, c.row);
    EXPECT_EQ(display().bells - bellsBefore, c.bells);
  }
}

TEST_F(Console, OtherControlCodesAreWrittenAsGlyphs) {
  for (int code : {0, 9, 11, 12, 27, 127, 176, 219}) {
    gotoxy(1, 1);
    putch(code);
    EXPECT_EQ(display().text.at(1, 1).code, code);
    // A cursor one column further on shows that the code took up a cell instead of acting as a
    // control.
    EXPECT_EQ(display().text.cursorColumn, 2);
  }
}

TEST_F(Console, WrapsAtTheLastColumnAndScrollsAtTheLastRow) {
  gotoxy(80, 1);
  // The x fills column 80 and sends the cursor to column 1 of row 2, where the y lands.
  cputs("xy");
  EXPECT_EQ(display().text.at(80, 1).code, 'x');
  EXPECT_EQ(row(2), "y");

  clrscr();
  gotoxy(1, 1);
  cputs("top");
  gotoxy(1, 25);
  // The line feed on row 25 has no row to move to, so the screen scrolls and "bottom" ends on row
  // 24.
  cputs("bottom\n\r");
  EXPECT_EQ(row(1), "");  // "top" scrolled off
  EXPECT_EQ(row(24), "bottom");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(display().text.cursorRow, 25);
  EXPECT_EQ(display().text.cursorColumn, 1);

  // The very last cell scrolls the screen too.
  gotoxy(80, 25);
  putch('z');
  EXPECT_EQ(display().text.at(80, 24).code, 'z');
  EXPECT_EQ(display().text.cursorRow, 25);
}

TEST_F(Console, NewLineNeedsACarriageReturn) {
  // After "ab" the cursor is at column 3 and the first line feed keeps it there, so "cd" starts at
  // column 3 of row 2; only the \r brings "ef" back to column 1.
  cputs("ab\ncd\n\ref");
  EXPECT_EQ(row(1), "ab");
  EXPECT_EQ(row(2), "  cd");
  EXPECT_EQ(row(3), "ef");
}

TEST_F(Console, ClearScreenUsesTheCurrentAttribute) {
  cputs("junk");
  textbackground(4);
  clrscr();
  EXPECT_EQ(row(1), "");
  // Background 4 joins the foreground 7 that was already set: 4 * 16 + 7 is 0x47.
  EXPECT_EQ(attributeAt(1, 1), 0x47);
  EXPECT_EQ(attributeAt(80, 25), 0x47);
  EXPECT_EQ(display().text.cursorColumn, 1);
  EXPECT_EQ(display().text.cursorRow, 1);
}

TEST_F(Console, CprintfFormatsLikePrintf) {
  // The result counts the characters written, control codes included: 16 for the prefix, 6 for
  // "broken" and 2 for \n\r.
  EXPECT_EQ(cprintf("Graphics Error: %s\n\r", "broken"), 24);
  cprintf("next");
  EXPECT_EQ(row(1), "Graphics Error: broken");
  EXPECT_EQ(row(2), "next");
}

TEST_F(Console, CursorTypeHidesAndShows) {
  _setcursortype(0);
  EXPECT_FALSE(display().text.cursorVisible);
  _setcursortype(2);
  EXPECT_TRUE(display().text.cursorVisible);
}

TEST_F(Console, KeysComeOneCodeAtATimeAndKbhitTakesNone) {
  frontEnd.type({0, 77, 'a'});  // Right arrow, then a
  EXPECT_EQ(kbhit(), 0);        // nothing typed until the program waits
  EXPECT_EQ(getch(), 0);
  EXPECT_NE(kbhit(), 0);
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), 77);
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(kbhit(), 0);
  // With the script used up, getch throws instead of waiting for a key that cannot come.
  EXPECT_THROW(getch(), pc::KeysExhausted);
}

TEST_F(Console, ToupperChangesOnlyLowerCaseAscii) {
  const std::pair<int, int> cases[] = {
      {'a', 'A'}, {'m', 'M'}, {'z', 'Z'}, {'A', 'A'}, {'Z', 'Z'}, {'`', '`'},
      {'{', '{'}, {'@', '@'}, {'[', '['}, {' ', ' '}, {'1', '1'}, {0, 0},
      {8, 8},     {27, 27},   {130, 130},  // é stays: code page 437 letters are not ASCII
      {160, 160}, {225, 225}, {255, 255},
  };
  for (auto [code, expected] : cases) EXPECT_EQ(toupper(code), expected) << code;
}

TEST_F(Console, ExitIsSeenByTheHost) {
  // runProgram turns the program's exit into an Outcome, so the test process itself goes on.
  const Outcome outcome = runProgram([] { exit(1); });
  EXPECT_EQ(outcome.ending, Ending::Exited);
  EXPECT_EQ(outcome.status, 1);
}

}  // namespace
}  // namespace zelvane::tests
