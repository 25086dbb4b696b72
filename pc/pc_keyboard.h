#pragma once
// One PC keyboard for every front end. A front end turns its own key events into KeyEvents (the
// key, the modifiers held, the character typed) and asks pcKeyCodes for the codes a PC's BIOS
// queued for them; it never decides a PC code itself, so every front end gives the same codes.
//
// How to report keys:
// - A key press: its Key and modifiers. Add the character it typed when the device says so in
//   the same event (a browser's keydown, a terminal's byte); a device that sends the character
//   in an event of its own (SDL's text input) reports the press with text 0, then the character
//   as {Key::None, {}, character}.
// - A character whose key is unknown (an input method, a layout's accented letter): Key::None
//   with the text.
// - The keypad: without NumLock its keys are the navigation keys (5 is Key::Centre); with
//   NumLock, or with Shift held, they type their digit, so report the text with Key::None; with
//   Alt they give nothing (on a PC, Alt and keypad digits typed a character by its number).
// - Keys a PC did not have (F13, media keys, Windows keys...): do not report them, or report
//   Key::None with no text; either gives nothing.
// - Caps Lock, Num Lock and AltGr are no modifiers: report the character AltGr typed as text.
//   Where a device reports AltGr as Ctrl+Alt, a Ctrl+Alt press with text gives that text.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelvane::pc {

// The keys of a 101-key PC keyboard, by what is printed on them in the US layout (Minus is the
// key right of 0, Grave the one left of 1). A to Z, Digit0 to Digit9 and F1 to F12 each run in
// order.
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

// Either Shift, either Ctrl, either Alt.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool operator==(const KeyModifiers&) const = default;
};

struct KeyEvent {
  Key key = Key::None;  // None: only the text is known
  KeyModifiers modifiers;
  char32_t text = 0;  // the Unicode character the key typed, 0 if none or sent apart
  bool operator==(const KeyEvent&) const = default;
};

// The codes a PC gives for the event, to queue for getch in order: none, one character code
// (code page 437), or 0 then a scan code.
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

}  // namespace zelvane::pc
