/*
 * Translates a key press into the bytes a PC keyboard would queue: none, one character code, or 0
 * followed by a scan code. A constant table indexed by Key holds the codes for the plain key and
 * for Shift, Ctrl and Alt; pcKeyCodes picks one by the modifiers and codesOf spells it out as
 * bytes. Keys that type characters have no plain or shifted code there, so their text goes through
 * code page 437 instead. The same table gives keys their names, and a compile-time check keeps its
 * order in step with the enum.
 */
#include "pc/pc_keyboard.h"

#include <array>

#include "pc/cp437.h"

namespace zelvane::pc {

namespace {

// A code as the BIOS queues it: kNone, a character code, or extended (0, then a scan code).
using Code = std::uint16_t;
// Since 0 means no code at all, ch(0) cannot stand for a NUL character.
constexpr Code kNone = 0;
// The flag sits just above the low byte, so a scan code up to 255 fits beneath it: ext(72) is
// 0x148.
constexpr Code kExtendedFlag = 0x100;
constexpr Code ch(int code) {
  return Code(code);
}
constexpr Code ext(int scanCode) {
  return Code(kExtendedFlag | scanCode);
}

struct Row {
  Key key;
  std::string_view name;
  bool named;  // goes by key and Shift; otherwise the typed text decides unless it is a chord
  // plain and shift are read only in rows with named set; the other rows leave them kNone.
  Code plain, shift, ctrl, alt;
};

// Indexed by Key. Shift changes nothing on the navigation keys: on the grey keys it never
// did, and a keypad key with Shift types its digit, which arrives as text.
constexpr Row kRows[] = {
    {Key::None, "None", false, kNone, kNone, kNone, kNone},
    {Key::Escape, "Escape", true, ch(27), ch(27), ch(27), ext(1)},
    {Key::Backspace, "Backspace", true, ch(8), ch(8), ch(127), ext(14)},
    {Key::Tab, "Tab", true, ch(9), ext(15), ext(148), ext(165)},
    {Key::Enter, "Enter", true, ch(13), ch(13), ch(10), ext(28)},
    {Key::Space, "Space", false, kNone, kNone, ch(32), ch(32)},
    {Key::Up, "Up", true, ext(72), ext(72), ext(141), ext(152)},
    {Key::Down, "Down", true, ext(80), ext(80), ext(145), ext(160)},
    {Key::Left, "Left", true, ext(75), ext(75), ext(115), ext(155)},
    {Key::Right, "Right", true, ext(77), ext(77), ext(116), ext(157)},
    {Key::Home, "Home", true, ext(71), ext(71), ext(119), ext(151)},
    {Key::End, "End", true, ext(79), ext(79), ext(117), ext(159)},
    {Key::PageUp, "PageUp", true, ext(73), ext(73), ext(132), ext(153)},
    {Key::PageDown, "PageDown", true, ext(81), ext(81), ext(118), ext(161)},
    {Key::Insert, "Insert", true, ext(82), ext(82), ext(146), ext(162)},
    {Key::Delete, "Delete", true, ext(83), ext(83), ext(147), ext(163)},
    // Alt with a keypad key starts a character typed by its number: no code of its own.
    {Key::Centre, "Centre", true, ext(76), ext(76), ext(143), kNone},
    {Key::F1, "F1", true, ext(59), ext(84), ext(94), ext(104)},
    {Key::F2, "F2", true, ext(60), ext(85), ext(95), ext(105)},
    {Key::F3, "F3", true, ext(61), ext(86), ext(96), ext(106)},
    {Key::F4, "F4", true, ext(62), ext(87), ext(97), ext(107)},
    {Key::F5, "F5", true, ext(63), ext(88), ext(98), ext(108)},
    {Key::F6, "F6", true, ext(64), ext(89), ext(99), ext(109)},
    {Key::F7, "F7", true, ext(65), ext(90), ext(100), ext(110)},
    {Key::F8, "F8", true, ext(66), ext(91), ext(101), ext(111)},
    {Key::F9, "F9", true, ext(67), ext(92), ext(102), ext(112)},
    {Key::F10, "F10", true, ext(68), ext(93), ext(103), ext(113)},
    {Key::F11, "F11", true, ext(133), ext(135), ext(137), ext(139)},
    {Key::F12, "F12", true, ext(134), ext(136), ext(138), ext(140)},
    // Letters: Ctrl gives 1 to 26, Alt the key's scan code.
    {Key::A, "A", false, kNone, kNone, ch(1), ext(30)},
    {Key::B, "B", false, kNone, kNone, ch(2), ext(48)},
    {Key::C, "C", false, kNone, kNone, ch(3), ext(46)},
    {Key::D, "D", false, kNone, kNone, ch(4), ext(32)},
    {Key::E, "E", false, kNone, kNone, ch(5), ext(18)},
    {Key::F, "F", false, kNone, kNone, ch(6), ext(33)},
    {Key::G, "G", false, kNone, kNone, ch(7), ext(34)},
    {Key::H, "H", false, kNone, kNone, ch(8), ext(35)},
    {Key::I, "I", false, kNone, kNone, ch(9), ext(23)},
    {Key::J, "J", false, kNone, kNone, ch(10), ext(36)},
    {Key::K, "K", false, kNone, kNone, ch(11), ext(37)},
    {Key::L, "L", false, kNone, kNone, ch(12), ext(38)},
    {Key::M, "M", false, kNone, kNone, ch(13), ext(50)},
    {Key::N, "N", false, kNone, kNone, ch(14), ext(49)},
    {Key::O, "O", false, kNone, kNone, ch(15), ext(24)},
    {Key::P, "P", false, kNone, kNone, ch(16), ext(25)},
    {Key::Q, "Q", false, kNone, kNone, ch(17), ext(16)},
    {Key::R, "R", false, kNone, kNone, ch(18), ext(19)},
    {Key::S, "S", false, kNone, kNone, ch(19), ext(31)},
    {Key::T, "T", false, kNone, kNone, ch(20), ext(20)},
    {Key::U, "U", false, kNone, kNone, ch(21), ext(22)},
    {Key::V, "V", false, kNone, kNone, ch(22), ext(47)},
    {Key::W, "W", false, kNone, kNone, ch(23), ext(17)},
    {Key::X, "X", false, kNone, kNone, ch(24), ext(45)},
    {Key::Y, "Y", false, kNone, kNone, ch(25), ext(21)},
    {Key::Z, "Z", false, kNone, kNone, ch(26), ext(44)},
    // Of the digits only Ctrl+2 (NUL, so 0 then its scan code) and Ctrl+6 (RS) have Ctrl codes.
    {Key::Digit0, "Digit0", false, kNone, kNone, kNone, ext(129)},
    {Key::Digit1, "Digit1", false, kNone, kNone, kNone, ext(120)},
    {Key::Digit2, "Digit2", false, kNone, kNone, ext(3), ext(121)},
    {Key::Digit3, "Digit3", false, kNone, kNone, kNone, ext(122)},
    {Key::Digit4, "Digit4", false, kNone, kNone, kNone, ext(123)},
    {Key::Digit5, "Digit5", false, kNone, kNone, kNone, ext(124)},
    {Key::Digit6, "Digit6", false, kNone, kNone, ch(30), ext(125)},
    {Key::Digit7, "Digit7", false, kNone, kNone, kNone, ext(126)},
    {Key::Digit8, "Digit8", false, kNone, kNone, kNone, ext(127)},
    {Key::Digit9, "Digit9", false, kNone, kNone, kNone, ext(128)},
    {Key::Minus, "Minus", false, kNone, kNone, ch(31), ext(130)},
    {Key::Equals, "Equals", false, kNone, kNone, kNone, ext(131)},
    // The enhanced keyboard's Alt codes of the punctuation keys are their scan codes.
    {Key::LeftBracket, "LeftBracket", false, kNone, kNone, ch(27), ext(26)},
    {Key::RightBracket, "RightBracket", false, kNone, kNone, ch(29), ext(27)},
    {Key::Backslash, "Backslash", false, kNone, kNone, ch(28), ext(43)},
    {Key::Semicolon, "Semicolon", false, kNone, kNone, kNone, ext(39)},
    {Key::Apostrophe, "Apostrophe", false, kNone, kNone, kNone, ext(40)},
    {Key::Grave, "Grave", false, kNone, kNone, kNone, ext(41)},
    {Key::Comma, "Comma", false, kNone, kNone, kNone, ext(51)},
    {Key::Period, "Period", false, kNone, kNone, kNone, ext(52)},
    {Key::Slash, "Slash", false, kNone, kNone, kNone, ext(53)},
    {Key::PrintScreen, "PrintScreen", true, kNone, kNone, kNone, kNone},
    {Key::ScrollLock, "ScrollLock", true, kNone, kNone, kNone, kNone},
    {Key::Pause, "Pause", true, kNone, kNone, kNone, kNone},
};

// Compares each row's key with its position, then the number of rows with Pause. A new Key
// therefore belongs before Pause, with its row at the same place in the table.
constexpr bool rowsFollowTheKeys() {
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    if (std::size_t(kRows[i].key) != i) return false;
  return std::size(kRows) == std::size_t(Key::Pause) + 1;
}
static_assert(rowsFollowTheKeys(), "one row per Key, in the enum's order");

// A value outside the table, such as a number cast to Key, gets the None row: no codes and the
// name "None". A negative one turns into a huge index and ends there too.
const Row& rowOf(Key key) {
  const auto index = std::size_t(key);
  return index < std::size(kRows) ? kRows[index] : kRows[0];
}

// Up, stored as ext(72), becomes the bytes 0 and 72; Enter, stored as ch(13), becomes the single
// byte 13. The 0 must go first, as it tells the program that a scan code follows.
std::vector<std::uint8_t> codesOf(Code code) {
  if (code == kNone) return {};
  // Tested before the plain case, whose cast to a byte would drop the flag and turn Up into the
  // letter H, code 72.
  if (code & kExtendedFlag) return {0, std::uint8_t(code & 0xFF)};
  return {std::uint8_t(code)};
}

std::vector<std::uint8_t> textCodes(char32_t text) {
  // 0 means that the event typed no text.
  if (text == 0) return {};
  const int code = unicodeToCp437(text);
  // A character that code page 437 lacks queues nothing; no substitute is typed for it.
  if (code < 0) return {};
  return {std::uint8_t(code)};
}

}  // namespace

// An empty result means the press queues nothing. Shift+F1 gives 0 and 84, Ctrl+A gives 1, Alt+A
// gives 0 and 30, and A without Ctrl or Alt gives the code of its text, 97 for 'a'.
std::vector<std::uint8_t> pcKeyCodes(const KeyEvent& event) {
  const Row& row = rowOf(event.key);
  const KeyModifiers& mods = event.modifiers;
  // Ctrl and Alt together with text is how some systems report AltGr, so the typed character wins.
  // This must come before the Alt test, which would return the key's Alt code instead. Without
  // text, the pair is handled as Alt.
  if (mods.ctrl && mods.alt && event.text != 0) return textCodes(event.text);
  // The BIOS looks at Alt before Ctrl, and at both before Shift.
  if (mods.alt) return codesOf(row.alt);
  // Returns even when the row has no Ctrl code: Ctrl+1 queues nothing, whatever text came with it.
  if (mods.ctrl) return codesOf(row.ctrl);
  // The event's text is ignored for these keys, so a Tab that also carries text still gives just
  // 9, or 0 and 15 with Shift.
  if (row.named) return codesOf(mods.shift ? row.shift : row.plain);
  return textCodes(event.text);
}

std::string_view keyName(Key key) {
  // The view points at a string literal, so it stays valid for the whole run.
  return rowOf(key).name;
}

// Finds the key whose cap bears the character on a US layout. Capitals and small letters share a
// key, but other shifted characters such as '+' or ':' give None. The case is lost, so a caller
// that needs it must keep the character as well.
Key keyOfCharacter(char32_t character) {
  // Relies on A to Z being consecutive in the enum, as the digits are below: 'c' is 2 past 'a',
  // which gives Key::C.
  if (character >= 'a' && character <= 'z') return Key(int(Key::A) + int(character - 'a'));
  if (character >= 'A' && character <= 'Z') return Key(int(Key::A) + int(character - 'A'));
  if (character >= '0' && character <= '9') return Key(int(Key::Digit0) + int(character - '0'));
  switch (character) {
    case ' ':
      return Key::Space;
    case '-':
      return Key::Minus;
    case '=':
      return Key::Equals;
    case '[':
      return Key::LeftBracket;
    case ']':
      return Key::RightBracket;
    case '\\':
      return Key::Backslash;
    case ';':
      return Key::Semicolon;
    case '\'':
      return Key::Apostrophe;
    case '`':
      return Key::Grave;
    case ',':
      return Key::Comma;
    case '.':
      return Key::Period;
    case '/':
      return Key::Slash;
    default:
      return Key::None;
  }
}

}  // namespace zelvane::pc
