/*
 * Runs what ScreenWriter sends through a TerminalEmulator and compares the resulting cells,
 * colours and cursor with the PC screen; where the exact bytes matter, those are compared too. The
 * writer remembers what it sent, so tests of a repaint call update once before the step they are
 * about. Tests that compare a painted screen turn autowrap off before feeding, as the session
 * does. The notices are checked through the same emulator, but as lines of text.
 */
#include "frontends/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <ostream>

#include "pc/cp437.h"
#include "tests/frontends/terminal/terminal_emulator.h"

namespace zelvane::frontends::terminal {
namespace {

using tests::TerminalEmulator;

// Every code and every attribute somewhere on the screen.
pc::TextScreen everyCodeAndAttribute() {
  pc::TextScreen screen;
  for (int row = 1; row <= pc::TextScreen::kRows; ++row)
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      // n runs from 0 to 1999, so the codes repeat every 256 cells. Because 7 is odd, n * 7 takes
      // all 256 attribute values in each such run, and n / 256 shifts them from run to run: code 0
      // has attribute 0 at n = 0 and attribute 1 at n = 256, which is column 17 of row 4.
      const int n = (row - 1) * pc::TextScreen::kColumns + (column - 1);
      screen.at(column, row) = {std::uint8_t(n % 256), std::uint8_t((n * 7 + n / 256) % 256)};
    }
  // Away from the last cell painted, so the cursor is right only if the writer moves it back.
  screen.cursorColumn = 52;
  screen.cursorRow = 14;
  return screen;
}

// Expects the PC screen at the terminal's top left corner and in the PC's own colours; a moved
// origin or shell colours need their own checks.
void expectShows(const TerminalEmulator& terminal, const pc::TextScreen& screen) {
  const auto palette = pc::textPalette();
  int wrong = 0;
  for (int row = 1; row <= pc::TextScreen::kRows; ++row)
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      // The low four bits of an attribute are the foreground, the next three the background and
      // the top bit blinking: 0x9E is colour 14 on colour 1, blinking.
      const pc::TextCell& want = screen.at(column, row);
      const tests::EmulatedCell& got = terminal.at(column, row);
      const bool same = got.character == pc::cp437ToUnicode(want.code) &&
                        got.foreground == palette[want.attribute & 0x0F] &&
                        got.background == palette[(want.attribute >> 4) & 0x07] &&
                        got.blink == ((want.attribute & 0x80) != 0);
      // Every wrong cell is counted but only the first five are described, so a shifted screen
      // does not flood the log.
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << "cell " << column << "," << row << ": code " << int(want.code)
                      << " attribute " << int(want.attribute) << " shows U+" << std::hex
                      << std::uint32_t(got.character);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(terminal.cursorColumn, screen.cursorColumn);
  EXPECT_EQ(terminal.cursorRow, screen.cursorRow);
  EXPECT_EQ(terminal.cursorVisible, screen.cursorVisible);
  EXPECT_EQ(terminal.scrolls, 0);
  // The message is evaluated only when the check fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
}

// The parameter is the number of columns the emulator moves on after a character outside ASCII.
class FirstPaint : public ::testing::TestWithParam<int> {};

// Glyphs of ambiguous width may take two columns; explicit moves keep every cell in place.
TEST_P(FirstPaint, ShowsEveryCellWithItsColours) {
  TerminalEmulator terminal(100, 30, GetParam());
  terminal.autowrap = false;  // as the session leaves it
  const pc::TextScreen screen = everyCodeAndAttribute();
  ScreenWriter writer;
  terminal.feed(writer.update(screen));
  expectShows(terminal, screen);
  // One erase is enough; a second would show as flicker.
  EXPECT_EQ(terminal.clears, 1);
}

INSTANTIATE_TEST_SUITE_P(AmbiguousWidth, FirstPaint, ::testing::Values(1, 2));

// The plane picks 38 or 48 as the leading parameter, and the three numbers that follow are the
// palette's red, green and blue.
TEST(ScreenWriter, UsesThePcColoursInTrueColour) {
  EXPECT_EQ(colourSequence(ColourPlane::Foreground, 6), "\x1b[38;2;170;85;0m");  // brown
  EXPECT_EQ(colourSequence(ColourPlane::Foreground, 15), "\x1b[38;2;255;255;255m");
  EXPECT_EQ(colourSequence(ColourPlane::Background, 1), "\x1b[48;2;0;0;170m");
}

// mlterm drops an SGR sequence of 11 parameters or more whole, and with it every colour.
TEST(ScreenWriter, EverySgrIsShort) {
  TerminalEmulator terminal;
  ScreenWriter writer;
  terminal.feed(writer.update(everyCodeAndAttribute()));
  // Guards the next check, which would also pass if no colour had been sent at all.
  EXPECT_GT(terminal.longestSgr, 0);
  // One true colour takes five parameters, 38;2;r;g;b. Foreground and background in a single
  // sequence would already make ten.
  EXPECT_LE(terminal.longestSgr, 5);
}

struct Change {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*edit)(pc::TextScreen&);
  const char* bytes;  // what the second update sends
};

void PrintTo(const Change& value, std::ostream* out) {
  *out << value.name;
}

// Each case starts from a blank screen already painted, with the cursor at column 52 of row 14. A
// case that paints a cell therefore ends with the move back, \x1b[14;52H, and colours are sent
// only where they differ from light grey on black.
const Change kChanges[] = {
    {"Nothing", [](pc::TextScreen&) {}, ""},
    {"OneCell", [](pc::TextScreen& s) { s.at(10, 5).code = 'A'; }, "\x1b[5;10HA\x1b[14;52H"},
    {"OneCellNewColour",
     [](pc::TextScreen& s) {
       // 0x1E is foreground 14 on background 1. Both differ from the 0x07 in force, so both are
       // sent.
       s.at(10, 5) = {'A', 0x1E};
     },
     "\x1b[5;10H\x1b[38;2;255;255;85m\x1b[48;2;0;0;170mA\x1b[14;52H"},
    {"OnlyTheBackground",
     [](pc::TextScreen& s) {
       // 0x47 keeps foreground 7 and changes only the background, to 4.
       s.at(10, 5) = {'A', 0x47};
     },
     "\x1b[5;10H\x1b[48;2;170;0;0mA\x1b[14;52H"},
    {"BlinkOnAndOffAgain",
     [](pc::TextScreen& s) {
       // 0x87 is 0x07 with the blink bit. Blinking ends with 25 rather than a full reset, which
       // would make the colours be sent again.
       s.at(10, 5) = {'A', 0x87};
       s.at(11, 5) = {'B', 0x07};
     },
     "\x1b[5;10H\x1b[5mA\x1b[25mB\x1b[14;52H"},
    {"TwoNeighbours",
     [](pc::TextScreen& s) {
       // After an ASCII letter the cursor is surely on the next cell, so B needs no move of its
       // own.
       s.at(10, 5).code = 'A';
       s.at(11, 5).code = 'B';
     },
     "\x1b[5;10HAB\x1b[14;52H"},
    {"AfterABlockGlyphAMove",
     [](pc::TextScreen& s) {
       // Code 176 is sent as U+2591, which some terminals draw two columns wide, so the next cell
       // gets an explicit move.
       s.at(10, 5).code = 176;
       s.at(11, 5).code = 'B';
     },
     "\x1b[5;10H\xe2\x96\x91\x1b[5;11HB\x1b[14;52H"},
    {"CursorMoved", [](pc::TextScreen& s) { s.cursorColumn = 28; }, "\x1b[14;28H"},
    {"CursorHidden", [](pc::TextScreen& s) { s.cursorVisible = false; }, "\x1b[?25l"},
};

class LaterPaint : public ::testing::TestWithParam<Change> {};

// Checks both sides of an update: the exact bytes, and that a terminal holding the earlier screen
// ends up showing the new one.
TEST_P(LaterPaint, SendsOnlyWhatChanged) {
  pc::TextScreen screen;  // blank, light grey on black, as after clrscr
  screen.cursorColumn = 52;
  screen.cursorRow = 14;
  ScreenWriter writer;
  TerminalEmulator terminal;
  terminal.autowrap = false;
  // The terminal must see the first paint too, since the second update is only a difference from
  // it.
  terminal.feed(writer.update(screen));
  GetParam().edit(screen);
  const std::string bytes = writer.update(screen);
  EXPECT_EQ(bytes, GetParam().bytes);
  terminal.feed(bytes);
  expectShows(terminal, screen);
}

INSTANTIATE_TEST_SUITE_P(Changes, LaterPaint, ::testing::ValuesIn(kChanges),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(ScreenWriter, PaintsEverythingAgainAfterInvalidate) {
  pc::TextScreen screen = everyCodeAndAttribute();
  ScreenWriter writer;
  // These bytes are dropped on purpose. The terminal below starts empty, so it shows the screen
  // only if the next update repaints all of it.
  writer.update(screen);
  writer.invalidate();
  TerminalEmulator terminal;
  terminal.autowrap = false;
  terminal.feed(writer.update(screen));
  expectShows(terminal, screen);
}

TEST(ScreenWriter, DrawsAtItsOriginAndAllOverAgainWhenItMoves) {
  const pc::TextScreen screen = everyCodeAndAttribute();
  ScreenWriter writer;
  // Painted at the old origin and not fed to the terminal: after the move the writer must not rely
  // on anything it sent before.
  writer.update(screen);
  writer.setOrigin(21, 8);
  TerminalEmulator terminal(120, 40);
  terminal.autowrap = false;
  terminal.feed(writer.update(screen));
  EXPECT_EQ(terminal.clears, 1);
  for (int row = 1; row <= 40; ++row)
    for (int column = 1; column <= 120; ++column) {
      // The 80 x 25 screen covers columns 21 to 100 and rows 8 to 32. Terminal cell 21,8 is screen
      // cell 1,1, hence the 20 and 7 taken off below; everything outside must stay blank.
      const bool inside = column >= 21 && column < 101 && row >= 8 && row < 33;
      const char32_t want =
          inside ? pc::cp437ToUnicode(screen.at(column - 20, row - 7).code) : char32_t(' ');
      // Stops at the first wrong cell, as a wrong origin would fail over most of the screen.
      ASSERT_EQ(terminal.at(column, row).character, want) << column << "," << row;
    }
  EXPECT_EQ(terminal.cursorColumn, 20 + screen.cursorColumn);
  EXPECT_EQ(terminal.cursorRow, 7 + screen.cursorRow);
  EXPECT_EQ(terminal.scrolls, 0);
}

// Left for the shell: what stands on the PC's black takes the terminal's own colours, so a
// light terminal stays light around readable words; other backgrounds keep theirs.
TEST(ScreenWriter, ShellColoursLeaveThePcsBlackToTheTerminal) {
  pc::TextScreen screen;
  // The cases are bright and normal text on black, yellow on blue, blinking on black and yellow on
  // black. Only the background and the blink bit decide whether the PC's colours stay.
  screen.at(1, 1) = {'Z', 0x0F};
  screen.at(2, 1) = {'v', 0x07};
  screen.at(3, 1) = {'b', 0x1E};
  screen.at(4, 1) = {'k', 0x8F};
  screen.at(5, 1) = {'n', 0x0E};
  ScreenWriter writer;
  // Paints in the PC's colours first, so the switch itself has to bring about a repaint even
  // though no cell changes.
  writer.update(screen);
  writer.useShellColours(true);
  TerminalEmulator terminal;
  terminal.autowrap = false;
  terminal.feed(writer.update(screen));
  EXPECT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
  // Column 6 is an untouched blank; column 4 is left out because it blinks.
  for (const int column : {1, 2, 5, 6}) {
    EXPECT_EQ(terminal.at(column, 1).foreground, std::nullopt) << column;
    EXPECT_EQ(terminal.at(column, 1).background, std::nullopt) << column;
  }
  EXPECT_EQ(terminal.at(3, 1).foreground, pc::textPalette()[14]);
  EXPECT_EQ(terminal.at(3, 1).background, pc::textPalette()[1]);
  // Blinking needs its colours to show.
  EXPECT_TRUE(terminal.at(4, 1).blink);
  // Black is set explicitly here, unlike for the steady text on black.
  EXPECT_EQ(terminal.at(4, 1).background, pc::textPalette()[0]);
  std::string text;
  for (int column = 1; column <= 5; ++column) text += char(terminal.at(column, 1).character);
  EXPECT_EQ(text, "Zvbkn");
}

// The lines a notice puts on the terminal, and the text they carry joined by blanks.
struct NoticeShown {
  std::vector<std::string> lines;
  std::string text;
};

NoticeShown noticeOn(int columns, int rows, std::string_view notice) {
  TerminalEmulator terminal(columns, rows);
  // Autowrap stays on, so a notice that ran past the last row would scroll, and the check on
  // scrolls below would catch it.
  terminal.feed(notice);
  EXPECT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
  EXPECT_EQ(terminal.scrolls, 0);
  NoticeShown shown;
  for (int row = 1; row <= rows; ++row) {
    std::string line;
    for (int column = 1; column <= columns; ++column)
      line += char(terminal.at(column, row).character);
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole line is erased
    // and then skipped.
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    shown.lines.push_back(line);
    // Joining with a blank undoes the wrapping, so the wording can be checked without knowing
    // where the lines break.
    shown.text += (shown.text.empty() ? "" : " ") + line;
  }
  return shown;
}

TEST(ScreenWriter, TooSmallNoticeWrapsToAnyWidthAndSaysHowToLeave) {
  EXPECT_EQ(noticeOn(70, 20, tooSmallNotice(70, 20)).text,
            "Zelvane needs a terminal of at least 80 x 25; this one is 70 x 20. Make it larger, "
            "or press Ctrl+C to end Zelvane.");
  // The third argument is the number of rows asked for, which the text repeats; without it the
  // notice says 25.
  EXPECT_EQ(noticeOn(79, 24, tooSmallNotice(79, 24, 24)).text,
            "Zelvane needs a terminal of at least 80 x 24; this one is 79 x 24. Make it larger, "
            "or press Ctrl+C to end Zelvane.");
  // Cut before its numbers where it was once cut at the width.
  for (const int columns : {58, 30, 12}) {
    const NoticeShown shown = noticeOn(columns, 20, tooSmallNotice(columns, 20));
    EXPECT_NE(shown.text.find("80 x 25; this one is " + std::to_string(columns) + " x 20."),
              std::string::npos)
        << shown.text;
    EXPECT_NE(shown.text.find("press Ctrl+C to end Zelvane."), std::string::npos) << shown.text;
    for (const std::string& line : shown.lines) EXPECT_LE(line.size(), std::size_t(columns));
  }
  // Too few rows for all of it: it stops at the last one rather than scroll.
  EXPECT_EQ(noticeOn(20, 3, tooSmallNotice(20, 3)).lines.size(), 3u);
}

TEST(ScreenWriter, NoticesKeepEachSizeOnOneLine) {
  // Seen in kitty at 60 x 14 and Konsole at 62 x 15: "this one is 60" / "x 14.".
  const auto onOneLine = [](const NoticeShown& shown, const std::string& size) {
    for (const std::string& line : shown.lines)
      if (line.find(size) != std::string::npos) return true;
    return false;
  };
  for (const auto& [columns, rows] : {std::pair{60, 14}, {62, 15}, {58, 17}, {45, 20}, {12, 20}}) {
    const NoticeShown shown = noticeOn(columns, rows, tooSmallNotice(columns, rows, 24));
    // The full stop is part of what must stay together; at 12 columns "12 x 20." takes 8 of them.
    const std::string size = std::to_string(columns) + " x " + std::to_string(rows) + ".";
    EXPECT_TRUE(onOneLine(shown, "80 x 24;")) << shown.text;
    EXPECT_TRUE(onOneLine(shown, size)) << shown.text;
    for (const std::string& line : shown.lines) EXPECT_LE(line.size(), std::size_t(columns));
  }
}

TEST(ScreenWriter, TheLastRowIsInUseWhenAnythingShowsThereOrTheCursorStandsThere) {
  const pc::TextScreen blank;
  EXPECT_FALSE(lastRowInUse(blank));
  pc::TextScreen letter;
  letter.at(80, 25).code = 'x';
  EXPECT_TRUE(lastRowInUse(letter));
  pc::TextScreen coloured;
  coloured.at(1, 25).attribute = 0x17;  // a blank on blue
  EXPECT_TRUE(lastRowInUse(coloured));
  pc::TextScreen cursor;
  cursor.cursorRow = 25;
  EXPECT_TRUE(lastRowInUse(cursor));
  pc::TextScreen nulls;
  // Code 0 shows nothing on black, even with a bright foreground, so a row of them counts as
  // unused. The letter in row 24 must not matter either.
  for (int column = 1; column <= 80; ++column) nulls.at(column, 25) = {0, 0x0F};
  nulls.at(1, 24).code = 'y';
  EXPECT_FALSE(lastRowInUse(nulls));
}

TEST(ScreenWriter, OnATerminalOneRowShortTheFirst24RowsShowAndNothingReachesRow25) {
  pc::TextScreen screen = everyCodeAndAttribute();
  // Row 25 is emptied and the cursor kept above it, so that leaving the row out loses nothing.
  for (int column = 1; column <= 80; ++column) screen.at(column, 25) = {' ', 0x07};
  screen.cursorRow = 24;
  ScreenWriter writer;
  const std::string bytes = writer.update(screen, 24);
  // The emulator clamps a move to row 25 onto row 24, so the bytes themselves are searched as
  // well.
  EXPECT_EQ(bytes.find("\x1b[25;"), std::string::npos);
  TerminalEmulator terminal(80, 24);
  terminal.autowrap = false;
  terminal.feed(bytes);
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(terminal.at(column, row).character, pc::cp437ToUnicode(screen.at(column, row).code))
          << column << "," << row;
  EXPECT_EQ(terminal.cursorRow, 24);
  EXPECT_EQ(terminal.scrolls, 0);
  // All 25 again once the terminal has them: everything is painted afresh.
  EXPECT_NE(writer.update(screen, 25).find(kEraseScreen), std::string::npos);
}

TEST(ScreenWriter, SixteenColoursWhereTheTerminalTakesNoMore) {
  // PC colour n as the ANSI colour of the same look: blue 1 is ANSI 4, brown 6 is yellow 3.
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int background[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(colourSequence(ColourPlane::Foreground, std::uint8_t(colour), ColourDepth::Ansi16),
              "\x1b[" + std::to_string(foreground[colour]) + "m");
    // There are only eight backgrounds, as the attribute's top bit means blinking.
    if (colour < 8) {
      EXPECT_EQ(colourSequence(ColourPlane::Background, std::uint8_t(colour), ColourDepth::Ansi16),
                "\x1b[" + std::to_string(background[colour]) + "m");
    }
  }
  const pc::TextScreen screen = everyCodeAndAttribute();
  ScreenWriter writer(ColourDepth::Ansi16);
  const std::string bytes = writer.update(screen);
  // Neither plane may fall back to true colour at this depth.
  EXPECT_EQ(bytes.find("38;2"), std::string::npos);
  EXPECT_EQ(bytes.find("48;2"), std::string::npos);
  TerminalEmulator terminal(100, 30);  // its 16 colours are the PC's
  terminal.autowrap = false;
  terminal.feed(bytes);
  expectShows(terminal, screen);
}

}  // namespace
}  // namespace zelvane::frontends::terminal
