/*
 * Checks the title, letter dialog and exit screens cell by cell, first each alone and then in one
 * run of the whole program. Keys are queued first, runProgram calls one screen function or
 * runMainLoop, and the assertions read the text screen, cursor and letter slots left behind. Where
 * the screen at the first wait matters, captureFirstWait copies it before the program can change
 * it. The dialog's key handling is driven by a table whose rows become separate tests.
 */
#include <cstring>

#include "pc/console.h"
#include "pc/graphics.h"
#include "program/main_loop.h"
#include "program/screens/letter_entry.h"
#include "program/screens/title.h"
#include "tests/harness.h"

namespace zelvane::tests {
namespace {

constexpr int kEsc = 27;
// Foreground 15 on background 0, the attribute the title screen leaves for the screens after it.
constexpr int kWhite = 0x0F;

class Screens : public Machine {
 protected:
  // The screen as the user saw it at the first wait.
  void captureFirstWait() {
    // Later waits are ignored, so seen keeps the first screen even if the run goes on. The call
    // must come before runProgram.
    frontEnd.onWait = [this] {
      if (frontEnd.waits() == 1) seen = display().text;
    };
  }
  pc::TextScreen seen;
};

TEST_F(Screens, TitleScreen) {
  captureFirstWait();
  // 0x9E is blink (0x80) and background 1 (0x10) with foreground 14. Cleared cells are expected as
  // 0x0E, so neither of the high parts may survive.
  display().text.attribute = 0x9E;  // whatever the screen had: blink is dropped, all replaced
  frontEnd.type({'x'});
  EXPECT_EQ(runProgram(showTitleScreen).ending, Ending::Returned);

  EXPECT_FALSE(seen.cursorVisible);
  const struct {
    int row, firstColumn, colour;
    const char* text;
  } bands[] = {
      {5, 29, 9, "  Z  E  L           "},
      {6, 31, 11, "         V  A  N    "},
      {7, 33, 15, "                E  "},
  };
  // Indexed by row - 1: row 3 takes entry 2, which is 176, and row 11 takes entry 10, which is
  // 219. The two zeros stand for rows 1 and 2, above the panel.
  const int shadeOfRow[] = {0, 0, 176, 176, 176, 177, 177, 178, 178, 219, 219};
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const pc::TextCell cell = seen.at(c, r);
      // The expected cell is built in layers, each replacing the one before: the cleared
      // background, the shaded panel, the letter bands and the key prompt. The order matters
      // because the bands lie on the panel.
      pc::TextCell expected{' ', 0x0E};  // cleared in the start colour on black
      if (r >= 3 && r <= 11 && c >= 20 && c <= 60)
        expected = {std::uint8_t(shadeOfRow[r - 1]), kWhite};
      for (const auto& band : bands) {
        const int width = int(std::strlen(band.text));
        if (r == band.row && c >= band.firstColumn && c < band.firstColumn + width)
          expected = {std::uint8_t(band.text[c - band.firstColumn]), std::uint8_t(band.colour)};
      }
      if (r == 19 && c >= 29 && c < 29 + 23)
        expected = {std::uint8_t("Hit any key to continue"[c - 29]), 0x07};
      // ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
      ASSERT_EQ(cell, expected) << "cell " << c << "," << r;
    }
  // Afterwards: white on black and the normal cursor, for every later screen.
  EXPECT_EQ(display().text.attribute, kWhite);
  EXPECT_TRUE(display().text.cursorVisible);
}

// The dialog's heading shows that the run went past the title and ran out of keys there. In the
// dialog itself ESC would have ended the program.
TEST_F(Screens, EscOnTheTitleDoesNotEndTheProgram) {
  frontEnd.type({kEsc});
  EXPECT_EQ(runProgram(runMainLoop).ending, Ending::KeysRanOut);
  EXPECT_EQ(row(2), "                   Enter 3 letters to put in the stereogram");
}

// The title must take both codes of the key. If 77 stayed behind, the dialog would read it as 'M'
// in slot 0, which instead still holds the empty marker 4.
TEST_F(Screens, AnExtendedKeyEndsTheTitleWhole) {
  frontEnd.type({0, 77});  // Right arrow, whose scan code is M
  EXPECT_EQ(runProgram(runMainLoop).ending, Ending::KeysRanOut);
  EXPECT_EQ(display().text.at(28, 6).code, ' ');
  EXPECT_EQ(letterChoice.slots[0], 4);
}

TEST_F(Screens, ExitScreen) {
  // Text already on the screen shows that the exit screen clears it: rows 3 to 25 must come out
  // empty.
  cputs("something left over");
  const Outcome outcome = runProgram(showExitScreen);
  EXPECT_EQ(outcome.ending, Ending::Exited);
  EXPECT_EQ(outcome.status, 1);
  const std::vector<std::string> expected = {"Zelvane", "Version 1.0"};
  auto rows = screenRows();
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 2), expected);
  for (int r = 3; r <= 25; ++r) EXPECT_EQ(row(r), "");
  EXPECT_EQ(display().text.cursorColumn, 1);
  EXPECT_EQ(display().text.cursorRow, 4);
}

TEST_F(Screens, DialogFrame) {
  captureFirstWait();
  // The dialog runs here without the title screen before it, so the test sets the white text
  // itself.
  textcolor(15);
  EXPECT_EQ(runProgram(enterLetters).ending, Ending::KeysRanOut);
  // row() reads the live display, so the captured screen is put back there for the checks below.
  display().text = seen;
  EXPECT_EQ(row(2), std::string(19, ' ') + "Enter 3 letters to put in the stereogram");
  EXPECT_EQ(row(20), std::string(31, ' ') + "Press ESC to Exit");
  for (int r = 4; r <= 12; ++r) {
    // The codes are the single-line box characters of the PC character set: 218 and 191 are the
    // top corners, 192 and 217 the bottom ones, 179 the sides and 196 the horizontal edges. The
    // frame covers columns 25 to 54 and rows 4 to 12, with 28 columns inside.
    const int left = r == 4 ? 218 : r == 12 ? 192 : 179;
    const int fill = r == 4 || r == 12 ? 196 : ' ';
    const int right = r == 4 ? 191 : r == 12 ? 217 : 179;
    EXPECT_EQ(seen.at(24, r).code, ' ');
    EXPECT_EQ(seen.at(25, r).code, left) << r;
    for (int c = 26; c <= 53; ++c) ASSERT_EQ(seen.at(c, r).code, fill) << c << "," << r;
    EXPECT_EQ(seen.at(54, r).code, right) << r;
    EXPECT_EQ(seen.at(55, r).code, ' ');
  }
  for (int r : {1, 3, 13, 14, 15, 19, 21, 25}) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(seen.attribute, kWhite);
  // The cursor waits on the first cell.
  EXPECT_EQ(seen.cursorColumn, 28);
  EXPECT_EQ(seen.cursorRow, 6);
}

// One row of the dialog's state table: keys typed (each burst as one key press), then what
// the dialog ends in, the slots, the three cells, the prompt line and the cursor.
struct DialogCase {
  // Also becomes the test's name, with a '_' for each character that is not a letter or digit, so
  // two rows must not differ in punctuation alone.
  const char* name;
  std::vector<std::vector<int>> keys;
  Ending ending;
  // A rejected key stays in its slot although nothing is shown: '7' in slot 0 gives "7\4\4" with
  // three blank cells. Rows that end in Exited have nullptr here and in cells.
  const char* slots;  // \4 is the empty marker
  const char* cells;  // the characters shown at (28,6), (40,8), (51,10)
  bool prompt;        // "Press any key to Continue" on row 14
  int column, row;    // the cursor
  int bells = 0;
};

// With 26 blanks and 25 characters the text ends in column 51, which puts the waiting cursor in
// column 52.
const char* const kPrompt = "                          Press any key to Continue";

// clang-format off
const DialogCase kDialogCases[] = {
    {"three letters, any key confirms", {{'A'}, {'B'}, {'C'}, {'\r'}}, Ending::Returned, "ABC", "ABC", true, 52, 14},
    {"lower case shows and stores capitals", {{'h'}, {'e'}, {'y'}, {'x'}}, Ending::Returned, "HEY", "HEY", true, 52, 14},
    {"blanks are letters too", {{' '}, {'q'}, {' '}, {'x'}}, Ending::Returned, " Q ", " Q ", true, 52, 14},
    {"three blanks", {{' '}, {' '}, {' '}, {'x'}}, Ending::Returned, "   ", "   ", true, 52, 14},
    {"waiting on slot 1", {{'A'}}, Ending::KeysRanOut, "A\4\4", "A  ", false, 40, 8},
    {"waiting to confirm", {{'A'}, {'B'}, {'C'}}, Ending::KeysRanOut, "ABC", "ABC", true, 52, 14},
    {"Backspace in slot 0 does nothing", {{8}}, Ending::KeysRanOut, "\b\4\4", "   ", false, 28, 6},
    {"Backspace in slot 1 empties slot 0 too", {{'A'}, {8}}, Ending::KeysRanOut, "\4\4\4", "   ", false, 28, 6},
    {"Backspace in slot 2 keeps slot 0", {{'A'}, {'B'}, {8}}, Ending::KeysRanOut, "A\4\4", "A  ", false, 40, 8},
    {"Backspace at the prompt asks slot 2 again", {{'A'}, {'B'}, {'C'}, {8}}, Ending::KeysRanOut, "AB\4", "AB ", false, 51, 10},
    {"after Backspace the choice is typed on", {{'A'}, {'B'}, {8}, {'X'}, {'Y'}, {'k'}}, Ending::Returned, "AXY", "AXY", true, 52, 14},
    {"a digit is rejected", {{'7'}}, Ending::KeysRanOut, "7\4\4", "   ", false, 28, 6},
    {"punctuation is rejected", {{'A'}, {','}}, Ending::KeysRanOut, "A,\4", "A  ", false, 40, 8},
    {"Enter is rejected", {{'\r'}}, Ending::KeysRanOut, "\r\4\4", "   ", false, 28, 6},
    {"Tab is rejected", {{'A'}, {'B'}, {'\t'}}, Ending::KeysRanOut, "AB\t", "AB ", false, 51, 10},
    {"Ctrl+G is rejected and rings", {{7}}, Ending::KeysRanOut, "\a\4\4", "   ", false, 28, 6, 1},
    {"codes above 127 are rejected", {{130}}, Ending::KeysRanOut, "\x82\4\4", "   ", false, 28, 6},
    {"Up arrow enters H", {{0, 72}, {' '}, {' '}, {'x'}}, Ending::Returned, "H  ", "H  ", true, 52, 14},
    {"arrows, Home and End", {{0, 75}, {0, 80}, {0, 71}, {0, 79}}, Ending::Returned, "KPG", "KPG", true, 52, 14},
    {"F1 is rejected", {{0, 59}}, Ending::KeysRanOut, ";\4\4", "   ", false, 28, 6},
    {"an extended key confirms", {{'A'}, {'B'}, {'C'}, {0, 77}}, Ending::Returned, "ABC", "ABC", true, 52, 14},
    {"ESC in slot 0", {{kEsc}}, Ending::Exited, nullptr, nullptr, false, 1, 4},
    {"ESC in slot 1", {{'A'}, {kEsc}}, Ending::Exited, nullptr, nullptr, false, 1, 4},
    {"ESC in slot 2", {{'A'}, {'B'}, {kEsc}}, Ending::Exited, nullptr, nullptr, false, 1, 4},
    {"ESC at the prompt", {{'A'}, {'B'}, {'C'}, {kEsc}}, Ending::Exited, nullptr, nullptr, false, 1, 4},
};
// clang-format on

class DialogStates : public Screens, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogStates, FollowTheStateTable) {
  const DialogCase& c = GetParam();
  textcolor(15);
  for (const auto& burst : c.keys) frontEnd.type(burst);
  const Outcome outcome = runProgram(enterLetters);
  ASSERT_EQ(outcome.ending, c.ending);
  // The exit screen has replaced the dialog in these rows, so its text is checked instead. The
  // branch also keeps the null slots and cells out of the string comparisons.
  if (c.ending == Ending::Exited) {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(row(1), "Zelvane");
    EXPECT_EQ(row(2), "Version 1.0");
  } else {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(letterChoice.slots), 3), c.slots);
    const std::string cells = {char(display().text.at(28, 6).code),
                               char(display().text.at(40, 8).code),
                               char(display().text.at(51, 10).code)};
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(row(14), c.prompt ? kPrompt : "");
  }
  EXPECT_EQ(display().text.cursorColumn, c.column);
  EXPECT_EQ(display().text.cursorRow, c.row);
  // Compared in every row, so a key that rings the bell by mistake fails too. Ctrl+G, code 7, is
  // the one row that expects a ring.
  EXPECT_EQ(display().bells, c.bells);
  EXPECT_EQ(display().text.attribute, kWhite);
}

// GoogleTest accepts letters, digits and underscores in these names and needs them to be unique:
// "ESC in slot 0" becomes ESC_in_slot_0.
INSTANTIATE_TEST_SUITE_P(Dialog, DialogStates, ::testing::ValuesIn(kDialogCases),
                         [](const ::testing::TestParamInfo<DialogCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// The dialog confirms on the leading 0 and returns without reading the second code. The 77 stays
// in the key queue for whoever reads next.
TEST_F(Screens, AnExtendedKeyThatConfirmsLeavesItsScanCodeWaiting) {
  frontEnd.typeEach("ABC");
  frontEnd.type({0, 77});
  EXPECT_EQ(runProgram(enterLetters).ending, Ending::Returned);
  ASSERT_EQ(display().keys.size(), 1u);
  EXPECT_EQ(display().keys.front(), 77);
}

// Both calls share one machine with no SetUp between them, so A, B and C are still in the slots
// when the second dialog opens and has to reset them.
TEST_F(Screens, EachDialogStartsEmpty) {
  frontEnd.typeEach("ABCx");
  EXPECT_EQ(runProgram(enterLetters).ending, Ending::Returned);
  EXPECT_EQ(runProgram(enterLetters).ending, Ending::KeysRanOut);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(letterChoice.slots), 3), "\4\4\4");
  EXPECT_EQ(display().text.rowText(6).substr(0, 55),
            std::string(24, ' ') + "\xB3" + std::string(28, ' ') + "\xB3 ");
}

// One whole run: the title, a picture of "H I" at 640 x 480, the done prompt, the dialog
// again, ESC.
TEST_F(Screens, OneWholeRun) {
  TempFolder folder;
  folder.write("zlvv1.dat", numberedGlyphFile());
  pc::traceFiles(true);
  struct Seen {
    bool graphics;
    bool cursorVisible;
    std::string row2;
    std::string row14;
  };
  std::vector<Seen> waits;
  bool pictureChecked = false;
  frontEnd.onWait = [&] {
    // Each wait is recorded as values because the same display is reused by the next screen. The
    // pixel checks run inside the hook, while the graphics mode is still open.
    waits.push_back({display().graphics.open, display().text.cursorVisible, row(2), row(14)});
    if (!display().graphics.open) return;
    pictureChecked = true;
    EXPECT_EQ(screenMetrics.maxX, 639);
    EXPECT_EQ(stereoLayout.anchorX[0], -15);
    EXPECT_NE(getpixel(266, 7), 0u);  // the guide marks
    // The marks stand one period apart: 266 + 106 = 372. Column 319 lies midway between them and
    // must be dark.
    EXPECT_NE(getpixel(372, 7), 0u);
    EXPECT_EQ(getpixel(319, 7), 0u);
  };
  // Seven keys answer seven waits: the title, three slots, the confirming prompt, the done prompt
  // and the second dialog, where ESC ends the run.
  frontEnd.typeEach("tH I\r");
  frontEnd.type({'k'});
  frontEnd.type({kEsc});
  const Outcome outcome = runProgram(runMainLoop);
  EXPECT_EQ(outcome.ending, Ending::Exited);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(pictureChecked);

  const std::string heading = std::string(19, ' ') + "Enter 3 letters to put in the stereogram";
  // ASSERT, because the checks below index up to waits[6].
  ASSERT_EQ(waits.size(), 7u);
  EXPECT_FALSE(waits[0].cursorVisible);  // title
  for (int i = 1; i <= 4; ++i) {         // slot 0, 1, 2, prompt
    EXPECT_TRUE(waits[i].cursorVisible);
    EXPECT_EQ(waits[i].row2, heading);
    EXPECT_FALSE(waits[i].graphics);
  }
  EXPECT_EQ(waits[4].row14, kPrompt);
  EXPECT_TRUE(waits[5].graphics);  // done prompt
  EXPECT_EQ(waits[6].row2, heading);
  EXPECT_EQ(waits[6].row14, "");

  using Kind = pc::FileEvent::Kind;
  EXPECT_EQ(pc::fileTrace(), (std::vector<pc::FileEvent>{{Kind::Open},
                                                         {Kind::Seek, 28014},
                                                         {Kind::Read, 0, 4002},
                                                         {Kind::Seek, 32016},
                                                         {Kind::Read, 0, 4002},
                                                         {Kind::Close}}));
  EXPECT_EQ(row(1), "Zelvane");
  EXPECT_EQ(row(2), "Version 1.0");
  EXPECT_FALSE(display().graphics.open);
}

}  // namespace
}  // namespace zelvane::tests
