// The one table from neutral key events to the codes a PC gives.
#include "pc/pc_keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zelvane::pc {

// Google Test finds PrintTo by argument-dependent lookup, which does not search an unnamed
// namespace nested in the type's own, so this stands before that namespace opens.
void PrintTo(const KeyEvent& event, std::ostream* out) {
  *out << (event.modifiers.shift ? "Shift+" : "") << (event.modifiers.ctrl ? "Ctrl+" : "")
       << (event.modifiers.alt ? "Alt+" : "") << keyName(event.key);
  // The stream goes back to decimal, or numbers printed after the event would come out in hex.
  if (event.text != 0) *out << " text U+" << std::hex << std::uint32_t(event.text) << std::dec;
}

namespace {

KeyEvent plain(Key key, char32_t text = 0) {
  return {key, {}, text};
}
// The modifiers are given in the order shift, ctrl, alt, here and in the cases written out by hand
// below.
KeyEvent shift(Key key, char32_t text = 0) {
  return {key, {true, false, false}, text};
}
KeyEvent ctrl(Key key, char32_t text = 0) {
  return {key, {false, true, false}, text};
}
KeyEvent alt(Key key, char32_t text = 0) {
  return {key, {false, false, true}, text};
}
KeyEvent ctrlAlt(Key key, char32_t text = 0) {
  return {key, {false, true, true}, text};
}
// Text that arrives with no key named, so the character alone must decide the code.
KeyEvent typed(char32_t text) {
  return {Key::None, {}, text};
}

// Takes capitals only and needs Key::A to Key::Z to be consecutive: 'C' gives the key two after
// Key::A.
Key letter(char c) {
  return Key(int(Key::A) + (c - 'A'));
}
// Counts from 1, so function(1) is F1; the keys must be consecutive in Key.
Key function(int n) {
  return Key(int(Key::F1) + n - 1);
}
Key digit(int n) {
  return Key(int(Key::Digit0) + n);
}

// One event and the codes it must give, where an empty list means that the key gives nothing. The
// name becomes part of a Google Test name, so it must be unique within its table and free of
// spaces and punctuation.
struct TableCase {
  std::string name;
  KeyEvent event;
  std::vector<int> codes;
};

void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.name;
}

// Widens the bytes to int so that they compare directly with the lists in the tables.
std::vector<int> codesOf(const KeyEvent& event) {
  const std::vector<std::uint8_t> codes = pcKeyCodes(event);
  return {codes.begin(), codes.end()};
}

// Joins modifiers and key without the plus signs PrintTo uses, since a test name may not contain
// them: Ctrl and Left give CtrlLeft. The event's text is left out.
std::string nameOf(const KeyEvent& event) {
  std::string name = std::string(event.modifiers.shift ? "Shift" : "") +
                     (event.modifiers.ctrl ? "Ctrl" : "") + (event.modifiers.alt ? "Alt" : "") +
                     std::string(keyName(event.key));
  return name;
}

// Every row of the PC's table, the single codes and the enhanced keyboard's codes.
std::vector<TableCase> pcTable() {
  std::vector<TableCase> cases;
  // Names each case after its event, so adding the same chord twice would give two tests one name,
  // which Google Test rejects.
  const auto add = [&](KeyEvent event, std::vector<int> codes) {
    cases.push_back({nameOf(event), event, std::move(codes)});
  };
  // Extended keys.
  add(plain(Key::Home), {0, 71});
  add(plain(Key::End), {0, 79});
  add(plain(Key::Up), {0, 72});
  add(plain(Key::Down), {0, 80});
  add(plain(Key::PageUp), {0, 73});
  add(plain(Key::PageDown), {0, 81});
  add(plain(Key::Left), {0, 75});
  add(plain(Key::Right), {0, 77});
  add(plain(Key::Centre), {0, 76});
  add(plain(Key::Insert), {0, 82});
  add(plain(Key::Delete), {0, 83});
  // Four runs of ten that follow one another: F1 to F10 give 59 to 68 plain, 84 to 93 with Shift,
  // 94 to 103 with Ctrl and 104 to 113 with Alt. F11 and F12 lie outside these runs and are listed
  // singly.
  for (int n = 1; n <= 10; ++n) {
    add(plain(function(n)), {0, 58 + n});
    add(shift(function(n)), {0, 83 + n});
    add(ctrl(function(n)), {0, 93 + n});
    add(alt(function(n)), {0, 103 + n});
  }
  add(plain(Key::F11), {0, 133});
  add(plain(Key::F12), {0, 134});
  add(shift(Key::Tab), {0, 15});
  add(ctrl(Key::Left), {0, 115});
  add(ctrl(Key::Right), {0, 116});
  add(ctrl(Key::Home), {0, 119});
  add(ctrl(Key::End), {0, 117});
  // With Alt, a letter's code follows its place on the keyboard and not in the alphabet. Each row
  // counts up from its first key: Q is 16 and W 17, A is 30, Z is 44.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int firstScanCodes[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; rows[row][i] != 0; ++i)
      add(alt(letter(rows[row][i])), {0, firstScanCodes[row] + i});
  // Alt with 1 to 9 gives 120 to 128, and 0 comes after 9, as on the keyboard, with 129.
  for (int n = 1; n <= 9; ++n) add(alt(digit(n)), {0, 119 + n});
  add(alt(Key::Digit0), {0, 129});
  // Single codes.
  add(plain(Key::Escape), {27});
  add(plain(Key::Backspace), {8});
  add(plain(Key::Tab), {9});
  add(plain(Key::Enter), {13});
  add(ctrl(Key::Enter), {10});
  // Ctrl with a letter gives its place in the alphabet, so A is 1, C is 3 and Z is 26. Some
  // coincide with keys above: Ctrl+H gives 8 as Backspace does, and Ctrl+M gives 13 as Enter does.
  for (char c = 'A'; c <= 'Z'; ++c) add(ctrl(letter(c)), {c - 'A' + 1});
  add(ctrl(Key::Backspace), {127});
  // The enhanced keyboard.
  add(ctrl(Key::Up), {0, 141});
  add(ctrl(Key::Down), {0, 145});
  add(ctrl(Key::PageUp), {0, 132});
  add(ctrl(Key::PageDown), {0, 118});
  add(ctrl(Key::Insert), {0, 146});
  add(ctrl(Key::Delete), {0, 147});
  add(ctrl(Key::Tab), {0, 148});
  add(alt(Key::Home), {0, 151});
  add(alt(Key::Up), {0, 152});
  add(alt(Key::PageUp), {0, 153});
  add(alt(Key::Left), {0, 155});
  add(alt(Key::Right), {0, 157});
  add(alt(Key::End), {0, 159});
  add(alt(Key::Down), {0, 160});
  add(alt(Key::PageDown), {0, 161});
  add(alt(Key::Insert), {0, 162});
  add(alt(Key::Delete), {0, 163});
  add(alt(Key::Escape), {0, 1});
  add(alt(Key::Backspace), {0, 14});
  add(alt(Key::Enter), {0, 28});
  add(alt(Key::Tab), {0, 165});
  add(alt(Key::Minus), {0, 130});
  add(alt(Key::Equals), {0, 131});
  add(shift(Key::F11), {0, 135});
  add(shift(Key::F12), {0, 136});
  add(ctrl(Key::F11), {0, 137});
  add(ctrl(Key::F12), {0, 138});
  add(alt(Key::F11), {0, 139});
  add(alt(Key::F12), {0, 140});
  return cases;
}

// Turns each row of pcTable into a test of its own, so one wrong code does not hide the others.
class PcTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(PcTable, GivesThePcCodes) {
  EXPECT_EQ(codesOf(GetParam().event), GetParam().codes);
}

// The last argument supplies the test's suffix, so a failure shows the chord, as in
// GivesThePcCodes/CtrlLeft.
INSTANTIATE_TEST_SUITE_P(Keys, PcTable, ::testing::ValuesIn(pcTable()),
                         [](const auto& row) { return row.param.name; });

// How text, chords and keys the PC lacked are decided.
const TableCase kRuleCases[] = {
    {"TextGivesItsCp437Code", typed(U'\u00E9'), {130}},
    {"LetterKeyWithTextGivesTheText", shift(Key::H, 'H'), {'H'}},
    {"LetterKeyWithoutTextGivesNothing", plain(Key::A), {}},
    {"ShiftedLetterWithoutTextGivesNothing", shift(Key::A), {}},
    {"SpaceByItsText", plain(Key::Space, ' '), {32}},
    {"CtrlSpace", ctrl(Key::Space), {32}},
    {"AltSpace", alt(Key::Space), {32}},
    {"TextWithoutCp437CodeGivesNothing", typed(U'\u20AC'), {}},
    {"ControlCharacterAsTextGivesNothing", typed(U'\x01'), {}},
    {"ChordIgnoresItsText", alt(Key::X, 'x'), {0, 45}},
    {"CtrlChordIgnoresItsText", ctrl(Key::C, 'c'), {3}},
    {"NamedKeyIgnoresItsText", plain(Key::Enter, '\r'), {13}},
    {"ShiftIgnoredOnNavigation", shift(Key::Up), {0, 72}},
    {"AltBeatsCtrlAndShift", {Key::F2, {true, true, true}}, {0, 105}},
    {"CtrlBeatsShift", {Key::F3, {true, true, false}}, {0, 96}},
    {"CtrlShiftLetter", {Key::A, {true, true, false}}, {1}},
    {"CtrlShiftTab", {Key::Tab, {true, true, false}}, {0, 148}},
    {"CtrlAltWithoutTextIsAlt", ctrlAlt(Key::Q), {0, 16}},
    {"AltGrGivesItsText", ctrlAlt(Key::Q, '@'), {'@'}},
    {"AltGrTextWithoutCodeGivesNothing", ctrlAlt(Key::E, U'\u20AC'), {}},
    {"CtrlTwoIsZeroThenThree", ctrl(Key::Digit2), {0, 3}},
    {"CtrlSix", ctrl(Key::Digit6), {30}},
    {"CtrlMinus", ctrl(Key::Minus), {31}},
    {"CtrlLeftBracket", ctrl(Key::LeftBracket), {27}},
    {"CtrlBackslash", ctrl(Key::Backslash), {28}},
    {"CtrlRightBracket", ctrl(Key::RightBracket), {29}},
    {"CtrlCentre", ctrl(Key::Centre), {0, 143}},
    {"AltSemicolon", alt(Key::Semicolon), {0, 39}},
    {"AltSlash", alt(Key::Slash), {0, 53}},
    {"CtrlEscapeIsEscape", ctrl(Key::Escape), {27}},
    // Keys and chords the PC had no code for.
    {"CtrlOneGivesNothing", ctrl(Key::Digit1), {}},
    {"CtrlEqualsGivesNothing", ctrl(Key::Equals), {}},
    {"CtrlSlashGivesNothing", ctrl(Key::Slash), {}},
    {"AltCentreGivesNothing", alt(Key::Centre), {}},
    {"AltWithTextOnlyGivesNothing", alt(Key::None, U'\u00E9'), {}},
    {"CtrlWithTextOnlyGivesNothing", ctrl(Key::None, 'x'), {}},
    {"PrintScreenGivesNothing", plain(Key::PrintScreen), {}},
    {"ScrollLockGivesNothing", shift(Key::ScrollLock), {}},
    {"CtrlPauseGivesNothing", ctrl(Key::Pause), {}},
    {"AltPrintScreenGivesNothing", alt(Key::PrintScreen), {}},
    {"NothingGivesNothing", plain(Key::None), {}},
};

// Runs the same check on cases named by hand, because nameOf leaves out the text that many of
// these rules turn on.
class PcRules : public ::testing::TestWithParam<TableCase> {};

TEST_P(PcRules, GivesThePcCodes) {
  EXPECT_EQ(codesOf(GetParam().event), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(Keys, PcRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& row) { return row.param.name; });

// Relies on Key counting up from 0 without gaps and on Pause being its last value; a key added
// after Pause would be skipped by the tests that use this list.
std::vector<Key> allKeys() {
  std::vector<Key> keys;
  for (int k = 0; k <= int(Key::Pause); ++k) keys.push_back(Key(k));
  return keys;
}

// Counts through the eight combinations, with bit 0 for Shift, bit 1 for Ctrl and bit 2 for Alt: 5
// is Shift with Alt.
std::vector<KeyModifiers> allModifiers() {
  std::vector<KeyModifiers> all;
  for (int bits = 0; bits < 8; ++bits)
    all.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0});
  return all;
}

TEST(PcKeyboard, EveryKeyGivesNothingOneCodeOrZeroAndAScanCode) {
  for (Key key : allKeys())
    for (const KeyModifiers& mods : allModifiers()) {
      // The event carries no text, so what is checked here comes from the key and its modifiers
      // alone.
      const KeyEvent event{key, mods};
      const std::vector<int> codes = codesOf(event);
      SCOPED_TRACE(nameOf(event));
      if (codes.size() == 1) {
        EXPECT_NE(codes[0], 0) << "a lone 0 starts an extended key";
      } else if (codes.size() == 2) {
        EXPECT_EQ(codes[0], 0);
        EXPECT_NE(codes[1], 0);
      } else {
        // Neither one nor two codes must mean none, so a longer sequence fails here.
        EXPECT_TRUE(codes.empty());
      }
    }
}

// A typo in the table most likely gives one extended code to two keys: only a key's own
// Shift, which changes nothing on the navigation keys, may repeat one.
TEST(PcKeyboard, NoTwoChordsShareAnExtendedCode) {
  // Maps the second code of each extended pair to the first chord seen to give it.
  std::map<int, std::string> owners;
  for (Key key : allKeys()) {
    const std::vector<int> plainCodes = codesOf(plain(key));
    // Modifiers are tried one at a time, since combinations repeat codes by design: Ctrl+Shift+Tab
    // gives the same pair as Ctrl+Tab.
    for (const KeyEvent& event : {plain(key), shift(key), ctrl(key), alt(key)}) {
      const std::vector<int> codes = codesOf(event);
      // Single codes may be shared, as 13 is by Enter and Ctrl+M, so only pairs are compared.
      if (codes.size() != 2) continue;
      // Shift+Up gives 0, 72 just as Up does, and must not be reported as a clash with it.
      if (event.modifiers.shift && codes == plainCodes) continue;
      // emplace keeps an existing entry and returns it, so on a clash the message can name both
      // chords.
      const auto [owner, added] = owners.emplace(codes[1], nameOf(event));
      EXPECT_TRUE(added) << nameOf(event) << " and " << owner->second << " both give 0, "
                         << codes[1];
    }
  }
}

// A letter is found in either case, but '!' gives Key::None: a character typed with Shift is not
// traced back to its key.
TEST(PcKeyboard, KeyOfCharacterFindsTheUnshiftedKey) {
  EXPECT_EQ(keyOfCharacter('a'), Key::A);
  EXPECT_EQ(keyOfCharacter('Z'), Key::Z);
  EXPECT_EQ(keyOfCharacter('0'), Key::Digit0);
  EXPECT_EQ(keyOfCharacter('9'), Key::Digit9);
  EXPECT_EQ(keyOfCharacter('-'), Key::Minus);
  EXPECT_EQ(keyOfCharacter('/'), Key::Slash);
  EXPECT_EQ(keyOfCharacter(' '), Key::Space);
  EXPECT_EQ(keyOfCharacter('!'), Key::None);
  EXPECT_EQ(keyOfCharacter(U'\u00E9'), Key::None);
}

}  // namespace
}  // namespace zelvane::pc
