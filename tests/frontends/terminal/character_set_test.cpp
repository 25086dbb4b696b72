#include "frontends/terminal/character_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "frontends/terminal/screen_writer.h"
#include "frontends/terminal/terminal_type.h"
#include "pc/cp437.h"
#include "tests/frontends/terminal/terminal_emulator.h"

namespace zelvane::frontends::terminal {
namespace {

using tests::TerminalEmulator;

// The line-drawing sets of terminfo's own entries.
LineDrawing lineDrawingOf(const char* type) {
  return terminalTraits(type).lineDrawing;
}

// Which sides of the cell a box-drawing glyph's lines reach: up, down, left, right.
std::optional<std::string> arms(char32_t glyph) {
  static const std::map<char32_t, std::string> kArms = {
      {U'─', "lr"},   {U'═', "lr"},   {U'│', "ud"},   {U'║', "ud"},   {U'┌', "dr"},  {U'╔', "dr"},
      {U'╒', "dr"},   {U'╓', "dr"},   {U'┐', "dl"},   {U'╗', "dl"},   {U'╕', "dl"},  {U'╖', "dl"},
      {U'└', "ur"},   {U'╚', "ur"},   {U'╘', "ur"},   {U'╙', "ur"},   {U'┘', "ul"},  {U'╝', "ul"},
      {U'╛', "ul"},   {U'╜', "ul"},   {U'├', "udr"},  {U'╠', "udr"},  {U'╞', "udr"}, {U'╟', "udr"},
      {U'┤', "udl"},  {U'╣', "udl"},  {U'╡', "udl"},  {U'╢', "udl"},  {U'┬', "dlr"}, {U'╦', "dlr"},
      {U'╤', "dlr"},  {U'╥', "dlr"},  {U'┴', "ulr"},  {U'╩', "ulr"},  {U'╧', "ulr"}, {U'╨', "ulr"},
      {U'┼', "udlr"}, {U'╬', "udlr"}, {U'╪', "udlr"}, {U'╫', "udlr"},
  };
  const auto found = kArms.find(glyph);
  if (found == kArms.end()) return std::nullopt;
  return found->second;
}

// Every code on the screen, each after a letter, so that a glyph left in the wrong set shows.
pc::TextScreen everyCodeBesideLetters() {
  pc::TextScreen screen;
  for (int code = 0; code < 256; ++code) {
    const int cell = code * 2;
    screen.at(cell % 80 + 1, cell / 80 + 1) = {std::uint8_t('A' + code % 26), 0x07};
    screen.at(cell % 80 + 2, cell / 80 + 1) = {std::uint8_t(code), std::uint8_t(code)};
  }
  // The last cell drawn is a line, after which the terminal must be back in text.
  screen.at(80, 25) = {0xC4, 0x07};
  screen.cursorColumn = 5;
  screen.cursorRow = 20;
  return screen;
}

struct Mode {
  const char* name;
  bool utf8;
  const char* type;  // whose line drawing; null for none
};

class EveryCode : public ::testing::TestWithParam<Mode> {};

// What the terminal shows for each code: the PC's glyph in UTF-8; in ASCII a line, shade or
// block of the terminal's own where it has one, the nearest ASCII elsewhere, the PC's ASCII
// as it is, and every cell in its place.
TEST_P(EveryCode, ShowsAsOneCharacterNearestThePcGlyph) {
  const CharacterSet characters{GetParam().utf8,
                                GetParam().type ? lineDrawingOf(GetParam().type) : LineDrawing{}};
  ASSERT_TRUE(GetParam().type == nullptr || characters.lineDrawing.usable());
  const Glyphs glyphs = glyphsFor(characters);
  const bool drawn = !characters.utf8 && characters.lineDrawing.usable();
  TerminalEmulator terminal;
  terminal.autowrap = false;
  ScreenWriter writer(ColourDepth::Ansi16, characters);
  const pc::TextScreen screen = everyCodeBesideLetters();
  const std::string bytes = writer.update(screen);
  terminal.feed(bytes);
  if (!characters.utf8) {
    for (const char byte : bytes)
      ASSERT_LT(std::uint8_t(byte), 0x80) << "a byte beyond ASCII, which the locale has not";
  }
  EXPECT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
  EXPECT_FALSE(terminal.lineDrawing()) << "left in line-drawing mode";
  EXPECT_EQ(terminal.cursorColumn, 5);
  EXPECT_EQ(terminal.cursorRow, 20);

  for (int code = 0; code < 256; ++code) {
    const int cell = code * 2;
    const char32_t letter = terminal.at(cell % 80 + 1, cell / 80 + 1).character;
    ASSERT_EQ(letter, char32_t('A' + code % 26)) << "the letter before code " << code;
    const char32_t shown = terminal.at(cell % 80 + 2, cell / 80 + 1).character;
    const char32_t pc = pc::cp437ToUnicode(std::uint8_t(code));
    SCOPED_TRACE(::testing::Message()
                 << "code " << code << " shows U+" << std::hex << std::uint32_t(shown));
    if (characters.utf8 || (code >= 0x20 && code < 0x7F)) {
      EXPECT_EQ(shown, pc);
    } else if (pc == U' ' || pc == U'\u00A0') {
      EXPECT_EQ(shown, U' ');
    } else if (const std::optional<std::string> pcArms = arms(pc)) {
      if (drawn) {
        EXPECT_EQ(arms(shown), pcArms);
      } else {
        EXPECT_EQ(shown, *pcArms == "ud" ? U'|' : *pcArms == "lr" ? U'-' : U'+');
      }
    } else if (code >= 0xB0 && code <= 0xB2) {
      EXPECT_EQ(shown, drawn ? U'▒' : U".:%"[code - 0xB0]);
    } else if (code == 0xDB) {
      // xterm's entry has no solid block.
      EXPECT_EQ(shown,
                drawn && characters.lineDrawing.pairs.find('0') != std::string::npos ? U'█' : U'#');
    } else if (glyphs[code].lineDrawing) {
      EXPECT_GT(shown, U'\x7f') << "a line-drawing character that is none";
    } else {
      EXPECT_TRUE(shown > U' ' && shown < U'\x7f') << "no printable ASCII";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryCode,
                         ::testing::Values(Mode{"Utf8", true, "xterm"},
                                           Mode{"AsciiXterm", false, "xterm"},
                                           Mode{"AsciiScreen", false, "screen"},
                                           Mode{"AsciiOnly", false, nullptr}),
                         [](const auto& mode) { return std::string(mode.param.name); });

// A terminal is sent, for each line-drawing character, the byte its acsc pairs with it; a
// set that can be entered but not left is not used.
TEST(CharacterSet, LineDrawingGoesAsTheTerminalsOwnBytes) {
  const Glyphs glyphs = glyphsFor({false, {"qQxXaAhH", "", "\x1b[11m", "\x1b[10m"}});
  EXPECT_EQ(glyphs[0xC4].bytes, "Q");
  EXPECT_EQ(glyphs[0xCD].bytes, "Q");
  EXPECT_EQ(glyphs[0xBA].bytes, "X");
  EXPECT_EQ(glyphs[0xB0].bytes, "A");  // the checkerboard, never h (a newline symbol on a VT100)
  for (const int code : {0xC4, 0xCD, 0xBA, 0xB0}) EXPECT_TRUE(glyphs[code].lineDrawing);
  EXPECT_FALSE(glyphs[0xDA].lineDrawing);  // no corner in this set
  EXPECT_EQ(glyphs[0xDA].bytes, "+");

  const Glyphs halfway = glyphsFor({false, {"qQ", "", "\x1b(0", ""}});
  EXPECT_FALSE(halfway[0xC4].lineDrawing);
  EXPECT_EQ(halfway[0xC4].bytes, "-");
}

// The sequences that enter and leave the set go only where the set changes, and the set is
// enabled (screen's designates it as G1) before the first one.
TEST(CharacterSet, LineDrawingIsEnteredOncePerRunOfLineCharacters) {
  pc::TextScreen screen;
  for (int column = 1; column <= 10; ++column) screen.at(column, 1) = {0xC4, 0x07};
  screen.at(11, 1) = {'x', 0x07};
  const LineDrawing screenSet = lineDrawingOf("screen");
  ScreenWriter writer(ColourDepth::Ansi16, {false, screenSet});
  const std::string bytes = writer.update(screen);
  const std::size_t enable = bytes.find(screenSet.enable);
  ASSERT_NE(enable, std::string::npos);
  EXPECT_LT(enable, bytes.find('\x0e'));
  EXPECT_NE(bytes.find("\x0eqqqqqqqqqq\x0fx"), std::string::npos);
  std::size_t entries = 0;
  for (const char byte : bytes) entries += byte == '\x0e';
  EXPECT_EQ(entries, 1u);
}

class LocaleVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames)
      if (const char* value = std::getenv(name)) saved_[name] = value;
  }
  void TearDown() override {
    for (const char* name : kNames) {
      const auto found = saved_.find(name);
      if (found == saved_.end()) {
        ::unsetenv(name);
      } else {
        ::setenv(name, found->second.c_str(), 1);
      }
    }
  }
  static void set(const char* lcAll, const char* lcCtype, const char* lang) {
    const char* values[] = {lcAll, lcCtype, lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr) {
        ::unsetenv(kNames[i]);
      } else {
        ::setenv(kNames[i], values[i], 1);
      }
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::map<std::string, std::string> saved_;
};

TEST_F(LocaleVariables, UnicodeWhereTheLocalesCharacterSetIsUtf8) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, "C.UTF-8", "C", true},
      {"C", nullptr, "C.UTF-8", false},
      {"C.UTF-8", "C", "C", true},
      // Named but not installed: the C library falls back to the C locale.
      {nullptr, nullptr, "zz_ZZ.UTF-8", false},
  };
  for (const Case& c : cases) {
    set(c.lcAll, c.lcCtype, c.lang);
    EXPECT_EQ(localeIsUtf8(), c.utf8)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "") << " LC_CTYPE=" << (c.lcCtype ? c.lcCtype : "")
        << " LANG=" << (c.lang ? c.lang : "");
  }
}

// What terminfo says of a terminal's line drawing reaches the traits.
TEST(CharacterSet, TerminfoGivesTheLineDrawingSet) {
  const LineDrawing screen = terminalTraits("screen").lineDrawing;
  EXPECT_TRUE(screen.usable());
  EXPECT_EQ(screen.enter, "\x0e");
  EXPECT_EQ(screen.leave, "\x0f");
  EXPECT_NE(screen.pairs.find("qq"), std::string::npos);
  EXPECT_FALSE(terminalTraits("dumb").lineDrawing.usable());
}

}  // namespace
}  // namespace zelvane::frontends::terminal
