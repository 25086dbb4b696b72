#include "frontends/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <ostream>

#include "pc/cp437.h"
#include "tests/frontends/terminal/terminal_emulator.h"

namespace zelvane::platform::terminal {
namespace {

using testing::TerminalEmulator;

// Every code and every attribute somewhere on the screen.
TextScreen everyCodeAndAttribute() {
  TextScreen screen;
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const int n = (row - 1) * TextScreen::kColumns + (column - 1);
      screen.at(column, row) = {std::uint8_t(n % 256), std::uint8_t((n * 7 + n / 256) % 256)};
    }
  screen.cursorColumn = 52;
  screen.cursorRow = 14;
  return screen;
}

void expectShows(const TerminalEmulator& terminal, const TextScreen& screen) {
  const auto palette = textPalette();
  int wrong = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const TextCell& want = screen.at(column, row);
      const testing::EmulatedCell& got = terminal.at(column, row);
      const bool same = got.character == cp437ToUnicode(want.code) &&
                        got.foreground == palette[want.attribute & 0x0F] &&
                        got.background == palette[(want.attribute >> 4) & 0x07] &&
                        got.blink == ((want.attribute & 0x80) != 0);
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
  EXPECT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
}

class FirstPaint : public ::testing::TestWithParam<int> {};

// Glyphs of ambiguous width may take two columns; explicit moves keep every cell in place.
TEST_P(FirstPaint, ShowsEveryCellWithItsColours) {
  TerminalEmulator terminal(100, 30, GetParam());
  terminal.autowrap = false;  // as the session leaves it
  const TextScreen screen = everyCodeAndAttribute();
  ScreenWriter writer;
  terminal.feed(writer.update(screen));
  expectShows(terminal, screen);
  EXPECT_EQ(terminal.clears, 1);
}

INSTANTIATE_TEST_SUITE_P(AmbiguousWidth, FirstPaint, ::testing::Values(1, 2));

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
  EXPECT_GT(terminal.longestSgr, 0);
  EXPECT_LE(terminal.longestSgr, 5);
}

struct Change {
  const char* name;
  void (*edit)(TextScreen&);
  const char* bytes;  // what the second update sends
};

void PrintTo(const Change& value, std::ostream* out) {
  *out << value.name;
}

const Change kChanges[] = {
    {"Nothing", [](TextScreen&) {}, ""},
    {"OneCell", [](TextScreen& s) { s.at(10, 5).code = 'A'; }, "\x1b[5;10HA\x1b[14;52H"},
    {"OneCellNewColour",
     [](TextScreen& s) {
       s.at(10, 5) = {'A', 0x1E};
     },
     "\x1b[5;10H\x1b[38;2;255;255;85m\x1b[48;2;0;0;170mA\x1b[14;52H"},
    {"OnlyTheBackground",
     [](TextScreen& s) {
       s.at(10, 5) = {'A', 0x47};
     },
     "\x1b[5;10H\x1b[48;2;170;0;0mA\x1b[14;52H"},
    {"BlinkOnAndOffAgain",
     [](TextScreen& s) {
       s.at(10, 5) = {'A', 0x87};
       s.at(11, 5) = {'B', 0x07};
     },
     "\x1b[5;10H\x1b[5mA\x1b[25mB\x1b[14;52H"},
    {"TwoNeighbours",
     [](TextScreen& s) {
       s.at(10, 5).code = 'A';
       s.at(11, 5).code = 'B';
     },
     "\x1b[5;10HAB\x1b[14;52H"},
    {"AfterABlockGlyphAMove",
     [](TextScreen& s) {
       s.at(10, 5).code = 176;
       s.at(11, 5).code = 'B';
     },
     "\x1b[5;10H\xe2\x96\x91\x1b[5;11HB\x1b[14;52H"},
    {"CursorMoved", [](TextScreen& s) { s.cursorColumn = 28; }, "\x1b[14;28H"},
    {"CursorHidden", [](TextScreen& s) { s.cursorVisible = false; }, "\x1b[?25l"},
};

class LaterPaint : public ::testing::TestWithParam<Change> {};

TEST_P(LaterPaint, SendsOnlyWhatChanged) {
  TextScreen screen;  // blank, light grey on black, as after clrscr
  screen.cursorColumn = 52;
  screen.cursorRow = 14;
  ScreenWriter writer;
  TerminalEmulator terminal;
  terminal.autowrap = false;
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
  TextScreen screen = everyCodeAndAttribute();
  ScreenWriter writer;
  writer.update(screen);
  writer.invalidate();
  TerminalEmulator terminal;
  terminal.autowrap = false;
  terminal.feed(writer.update(screen));
  expectShows(terminal, screen);
}

TEST(ScreenWriter, TooSmallNoticeFitsTheTerminal) {
  EXPECT_EQ(tooSmallNotice(70, 20),
            "\x1b[0m\x1b[2J\x1b[1;1HZelvane needs a terminal of at least 80 x 25; this one is "
            "70 x 20");
  const std::string narrow = tooSmallNotice(30, 10);
  EXPECT_EQ(narrow.substr(narrow.rfind('H') + 1), "Zelvane needs a terminal of at");
}

}  // namespace
}  // namespace zelvane::platform::terminal
