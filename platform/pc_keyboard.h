#pragma once
// One PC keyboard for every front end: a front end reports a neutral key event (the key, its
// modifiers, the character it typed) and this table gives the codes a PC's BIOS queued for it.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelvane::platform {

// The keys of a 101-key PC keyboard, by what is printed on them (US layout). Keys a front end
// can only report as typed text use None.
enum class Key : std::uint8_t {
  None,
  Escape,
  Backspace,
  Tab,
  Enter,
  Space,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Centre,  // keypad 5 without NumLock
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Backslash,
  Semicolon,
  Apostrophe,
  Grave,
  Comma,
  Period,
  Slash,
  // The BIOS kept these for itself: they never give codes, so front ends may use them.
  PrintScreen,
  ScrollLock,
  Pause,
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool operator==(const KeyModifiers&) const = default;
};

struct KeyEvent {
  Key key = Key::None;
  KeyModifiers modifiers;
  char32_t text = 0;  // the character the key typed, 0 if none
  bool operator==(const KeyEvent&) const = default;
};

// The codes a PC gives for the event: none, one character code, or 0 then a scan code.
// - Ctrl or Alt with a key is a chord: the key and the modifiers decide, the text is ignored,
//   except that Ctrl+Alt with text is AltGr and gives the text.
// - Esc, Backspace, Tab, Enter, the navigation keys and the function keys go by key and Shift.
// - Anything else gives its text's code page 437 code; a key with no text gives nothing, as
//   its character arrives in an event of its own.
// A key or chord the PC had no code for gives nothing.
std::vector<std::uint8_t> pcKeyCodes(const KeyEvent& event);

// "Up", "F11", "Digit2"...: for messages and test output.
std::string_view keyName(Key key);

// The key that types this character on a US keyboard without Shift, or Shift+letter: 'a' and
// 'A' are Key::A, '-' is Key::Minus, ' ' Key::Space; None for anything else ('!' included: which
// key Shift turns into it depends on the layout).
Key keyOfCharacter(char32_t character);

}  // namespace zelvane::platform
