#include "frontends/browser/browser_keys.h"

#include <optional>
#include <string>

#include "pc/cp437.h"

namespace zelvane::platform::browser {

namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// The keys that type nothing, by the name KeyboardEvent.code and .key both give them; by .key
// also what the keypad means without NumLock, and what a browser that leaves .code empty still
// reports.
constexpr NamedKey kKeyNames[] = {
    {"Escape", Key::Escape},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Enter", Key::Enter},
    {"ArrowUp", Key::Up},
    {"ArrowDown", Key::Down},
    {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"Insert", Key::Insert},
    {"Delete", Key::Delete},
    {"Clear", Key::Centre},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"PrintScreen", Key::PrintScreen},
    {"ScrollLock", Key::ScrollLock},
    {"Pause", Key::Pause},
};

// KeyboardEvent.code of the keys outside the letters that type something: where the key
// sits, whatever the layout makes it type.
constexpr NamedKey kTypingCodes[] = {
    {"NumpadEnter", Key::Enter},
    {"Space", Key::Space},
    {"Digit0", Key::Digit0},
    {"Digit1", Key::Digit1},
    {"Digit2", Key::Digit2},
    {"Digit3", Key::Digit3},
    {"Digit4", Key::Digit4},
    {"Digit5", Key::Digit5},
    {"Digit6", Key::Digit6},
    {"Digit7", Key::Digit7},
    {"Digit8", Key::Digit8},
    {"Digit9", Key::Digit9},
    {"Minus", Key::Minus},
    {"Equal", Key::Equals},
    {"BracketLeft", Key::LeftBracket},
    {"BracketRight", Key::RightBracket},
    {"Backslash", Key::Backslash},
    {"Semicolon", Key::Semicolon},
    {"Quote", Key::Apostrophe},
    {"Backquote", Key::Grave},
    {"Comma", Key::Comma},
    {"Period", Key::Period},
    {"Slash", Key::Slash},
};

template <std::size_t N>
std::optional<Key> lookUp(const NamedKey (&table)[N], std::string_view name) {
  for (const NamedKey& entry : table)
    if (entry.name == name) return entry.key;
  return std::nullopt;
}

// The one character that text is in UTF-8; 0 when it is empty or longer ("ArrowUp").
char32_t singleCharacter(std::string_view text) {
  const std::u32string characters = decodeUtf8(text);
  return characters.size() == 1 ? characters[0] : 0;
}

bool isAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

KeyEvent keyEventFromBrowser(const BrowserKey& browserKey) {
  if (browserKey.meta) return {};
  KeyEvent event;
  event.modifiers = browserKey.modifiers;
  event.text = singleCharacter(browserKey.key);
  const std::string_view code = browserKey.code;

  if (isAsciiLetter(event.text)) {
    event.key = keyOfCharacter(event.text);
  } else if (code.starts_with("Numpad")) {
    // NumLock on: the key types its character and has no key of its own.
    event.key =
        code == "NumpadEnter" ? Key::Enter : lookUp(kKeyNames, browserKey.key).value_or(Key::None);
  } else if (const auto placed = lookUp(kTypingCodes, code)) {
    event.key = *placed;
  } else if (const auto placedByName = lookUp(kKeyNames, code)) {
    event.key = *placedByName;
  } else if (code.size() == 4 && code.starts_with("Key")) {
    // A letter key whose layout types something else (Alt on some systems gives "å").
    event.key = keyOfCharacter(char32_t(code[3]));
  } else if (const auto named = lookUp(kKeyNames, browserKey.key)) {
    event.key = *named;
  } else if (event.text != 0) {
    event.key = keyOfCharacter(event.text);
  }
  return event;
}

}  // namespace zelvane::platform::browser
