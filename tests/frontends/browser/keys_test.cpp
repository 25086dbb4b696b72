// A browser's keydown (KeyboardEvent.code, .key, modifiers) in, the codes a PC gives out.
#include "frontends/browser/browser_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace zelvane::frontends::browser {
namespace {

constexpr pc::KeyModifiers kNone{};
constexpr pc::KeyModifiers kShift{true, false, false};
constexpr pc::KeyModifiers kCtrl{false, true, false};
constexpr pc::KeyModifiers kAlt{false, false, true};
constexpr pc::KeyModifiers kAltGr{false, true, true};  // how browsers on Windows report AltGr

struct KeyCase {
  const char* code;
  const char* key;
  pc::KeyModifiers modifiers;
  std::vector<int> codes;
  bool meta = false;
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
  *out << keyCase.code << " \"" << keyCase.key << '"';
}

class BrowserKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeys, GiveThePcCodes) {
  const KeyCase& c = GetParam();
  const pc::KeyEvent event = keyEventFromBrowser({c.code, c.key, c.modifiers, c.meta});
  const std::vector<std::uint8_t> codes = pc::pcKeyCodes(event);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), c.codes);
}

const KeyCase kKeyCases[] = {
    // Typed characters are what the layout typed.
    {"KeyA", "a", kNone, {'a'}},
    {"KeyA", "A", kShift, {'A'}},
    {"Digit1", "!", kShift, {'!'}},
    {"Digit2", "\xC3\xA9", kNone, {130}},  // a French keyboard's é, in code page 437
    {"Space", " ", kNone, {' '}},
    {"Quote", "Dead", kNone, {}},  // a dead key: its character comes with the next key
    // Letters in chords follow the letter on the key: Ctrl+A on a French keyboard's Q key.
    {"KeyA", "a", kCtrl, {1}},
    {"KeyQ", "a", kCtrl, {1}},
    {"KeyC", "c", kCtrl, {3}},
    {"KeyA", "a", kAlt, {0, 30}},
    {"KeyA", "\xC3\xA5", kAlt, {0, 30}},  // Option+A on a Mac types å
    {"KeyQ", "@", kAltGr, {'@'}},         // a German keyboard's AltGr+Q
    // Keys by their place.
    {"Escape", "Escape", kNone, {27}},
    {"Enter", "Enter", kNone, {13}},
    {"NumpadEnter", "Enter", kNone, {13}},
    {"Backspace", "Backspace", kNone, {8}},
    {"Tab", "Tab", kNone, {9}},
    {"Tab", "Tab", kShift, {0, 15}},
    {"ArrowUp", "ArrowUp", kNone, {0, 72}},
    {"ArrowLeft", "ArrowLeft", kCtrl, {0, 115}},
    {"Delete", "Delete", kNone, {0, 83}},
    {"F1", "F1", kNone, {0, 59}},
    {"F1", "F1", kShift, {0, 84}},
    {"F5", "F5", kNone, {0, 63}},
    {"F12", "F12", kNone, {0, 134}},
    // The keypad means what NumLock makes it.
    {"Numpad8", "8", kNone, {'8'}},
    {"Numpad8", "ArrowUp", kNone, {0, 72}},
    {"Numpad5", "Clear", kNone, {0, 76}},
    {"NumpadDecimal", "Delete", kNone, {0, 83}},
    {"NumpadAdd", "+", kNone, {'+'}},
    // What belongs to the browser, the system or the BIOS gives nothing.
    {"KeyC", "c", kCtrl, {}, true},
    {"PrintScreen", "PrintScreen", kNone, {}},
    {"ShiftLeft", "Shift", kShift, {}},
    {"AudioVolumeUp", "AudioVolumeUp", kNone, {}},
    {"F13", "F13", kNone, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, BrowserKeys, ::testing::ValuesIn(kKeyCases));

}  // namespace
}  // namespace zelvane::frontends::browser
