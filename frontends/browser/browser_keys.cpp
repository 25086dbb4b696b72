#include "frontends/browser/browser_keys.h"

#include <optional>
#include <string>

#include "base/utf8.h"
#include "pc/cp437.h"

namespace zelvane::frontends::browser {

namespace {

struct NamedKey {
  std::string_view name;
  pc::Key key;
};

// The keys that type nothing, by the name KeyboardEvent.code and .key both give them; by .key
// also what the keypad means without NumLock, and what a browser that leaves .code empty still
// reports.
constexpr NamedKey kKeyNames[] = {
    {"Escape", pc::Key::Escape},
    {"Backspace", pc::Key::Backspace},
    {"Tab", pc::Key::Tab},
    {"Enter", pc::Key::Enter},
    {"ArrowUp", pc::Key::Up},
    {"ArrowDown", pc::Key::Down},
    {"ArrowLeft", pc::Key::Left},
    {"ArrowRight", pc::Key::Right},
    {"Home", pc::Key::Home},
    {"End", pc::Key::End},
    {"PageUp", pc::Key::PageUp},
    {"PageDown", pc::Key::PageDown},
    {"Insert", pc::Key::Insert},
    {"Delete", pc::Key::Delete},
    {"Clear", pc::Key::Centre},
    {"F1", pc::Key::F1},
    {"F2", pc::Key::F2},
    {"F3", pc::Key::F3},
    {"F4", pc::Key::F4},
    {"F5", pc::Key::F5},
    {"F6", pc::Key::F6},
    {"F7", pc::Key::F7},
    {"F8", pc::Key::F8},
    {"F9", pc::Key::F9},
    {"F10", pc::Key::F10},
    {"F11", pc::Key::F11},
    {"F12", pc::Key::F12},
    {"PrintScreen", pc::Key::PrintScreen},
    {"ScrollLock", pc::Key::ScrollLock},
    {"Pause", pc::Key::Pause},
};

// KeyboardEvent.code of the keys outside the letters that type something: where the key
// sits, whatever the layout makes it type.
constexpr NamedKey kTypingCodes[] = {
    {"NumpadEnter", pc::Key::Enter},
    {"Space", pc::Key::Space},
    {"Digit0", pc::Key::Digit0},
    {"Digit1", pc::Key::Digit1},
    {"Digit2", pc::Key::Digit2},
    {"Digit3", pc::Key::Digit3},
    {"Digit4", pc::Key::Digit4},
    {"Digit5", pc::Key::Digit5},
    {"Digit6", pc::Key::Digit6},
    {"Digit7", pc::Key::Digit7},
    {"Digit8", pc::Key::Digit8},
    {"Digit9", pc::Key::Digit9},
    {"Minus", pc::Key::Minus},
    {"Equal", pc::Key::Equals},
    {"BracketLeft", pc::Key::LeftBracket},
    {"BracketRight", pc::Key::RightBracket},
    {"Backslash", pc::Key::Backslash},
    {"Semicolon", pc::Key::Semicolon},
    {"Quote", pc::Key::Apostrophe},
    {"Backquote", pc::Key::Grave},
    {"Comma", pc::Key::Comma},
    {"Period", pc::Key::Period},
    {"Slash", pc::Key::Slash},
};

template <std::size_t N>
std::optional<pc::Key> lookUp(const NamedKey (&table)[N], std::string_view name) {
  for (const NamedKey& entry : table)
    if (entry.name == name) return entry.key;
  return std::nullopt;
}

// The one character that text is in UTF-8; 0 when it is empty or longer ("ArrowUp").
char32_t singleCharacter(std::string_view text) {
  const std::u32string characters = base::decodeUtf8(text);
  return characters.size() == 1 ? characters[0] : 0;
}

bool isAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

pc::KeyEvent keyEventFromBrowser(const BrowserKey& browserKey) {
  if (browserKey.meta) return {};
  pc::KeyEvent event;
  event.modifiers = browserKey.modifiers;
  event.text = singleCharacter(browserKey.key);
  const std::string_view code = browserKey.code;

  if (isAsciiLetter(event.text)) {
    event.key = pc::keyOfCharacter(event.text);
  } else if (code.starts_with("Numpad")) {
    // NumLock on: the key types its character and has no key of its own.
    event.key = code == "NumpadEnter" ? pc::Key::Enter
                                      : lookUp(kKeyNames, browserKey.key).value_or(pc::Key::None);
  } else if (const auto placed = lookUp(kTypingCodes, code)) {
    event.key = *placed;
  } else if (const auto placedByName = lookUp(kKeyNames, code)) {
    event.key = *placedByName;
  } else if (code.size() == 4 && code.starts_with("Key")) {
    // A letter key whose layout types something else (Alt on some systems gives "å").
    event.key = pc::keyOfCharacter(char32_t(code[3]));
  } else if (const auto named = lookUp(kKeyNames, browserKey.key)) {
    event.key = *named;
  } else if (event.text != 0) {
    event.key = pc::keyOfCharacter(event.text);
  }
  return event;
}

}  // namespace zelvane::frontends::browser
