// SDL keyboard events in, key codes as a PC gives them out.
#include "frontends/window/keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/frontends/window/sdl_events.h"

namespace zelvane::frontends::window {
namespace {

using tests::keyDown;
using tests::keyUp;
using tests::textInput;

// One table row: a sequence of events and the complete output expected from one translator. As a
// row can hold several events, it can check what a key press does to the text that follows: Alt+X,
// then the texts "x" and "y", must give 0, 45, 121. An empty code list demands that nothing comes
// out at all.
struct KeyCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores; GoogleTest rejects other names.
  const char* name;
  // Each event carries its own modifiers, so a chord needs no separate event for Ctrl or Alt.
  // keyDown leaves the scan code at SDL_SCANCODE_UNKNOWN unless it is given, which is why the
  // keypad rows pass theirs.
  std::vector<SDL_Event> events;  // as SDL delivers them, text after its key
  // Every code starts as a byte, so values run from 0 to 255, and an extended key takes two
  // entries. Held as ints they print as plain numbers when a row fails.
  std::vector<int> codes;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// KeyCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

// Compares the codes of the whole sequence joined together, so it does not show which event gave
// which code. For Ctrl+Minus followed by the text "-", the total must be the single code 31.
TEST_P(KeyTranslation, GivesThePcCodes) {
  // One translator serves the whole row. The rows on swallowed text need it to remember the chord
  // from the key press to the text event; with a fresh one per event, the "x" after Alt+X would
  // come out as 120.
  KeyTranslator translator;
  std::vector<int> codes;
  // An event may give no code, as a key release does, one code, a 0 and scan code pair, or one
  // code for each character of a longer text.
  for (const SDL_Event& event : GetParam().events)
    for (std::uint8_t code : translator.translate(event)) codes.push_back(code);
  EXPECT_EQ(codes, GetParam().codes);
}

// The numbers follow patterns that help when adding rows. Accented letters have their code page
// 437 values. Ctrl with a letter gives its place in the alphabet, so Ctrl+Z is 26. F1 to F10 are
// 59 to 68; Shift adds 25, Ctrl 35 and Alt 45, so Alt+F1 is 59 + 45 = 104. F11 and F12 lie outside
// that run. The literal before "b" is split because a hex escape takes every hex digit after it,
// and would read \xB1b as one number.
const KeyCase kKeyCases[] = {
    // Typed characters come from the text, so the layout decides them.
    {"letter", {keyDown(SDLK_a), textInput("a"), keyUp(SDLK_a)}, {97}},
    {"shifted_letter", {keyDown(SDLK_h, KMOD_LSHIFT), textInput("H")}, {72}},
    {"space", {keyDown(SDLK_SPACE), textInput(" ")}, {32}},
    {"e_acute", {textInput("\xC3\xA9")}, {130}},
    {"u_umlaut", {textInput("\xC3\xBC")}, {129}},
    {"several_characters_in_one_text",
     {textInput("a\xC3\xB1"
                "b")},
     {97, 164, 98}},
    {"euro_has_no_code_and_is_dropped", {textInput("\xE2\x82\xAC")}, {}},
    {"dropped_character_keeps_its_neighbours",
     {textInput("x\xE2\x82\xAC"
                "y")},
     {120, 121}},
    {"emoji_is_dropped", {textInput("\xF0\x9F\x98\x80")}, {}},
    // Keys that type nothing.
    {"escape", {keyDown(SDLK_ESCAPE)}, {27}},
    {"backspace", {keyDown(SDLK_BACKSPACE)}, {8}},
    {"enter", {keyDown(SDLK_RETURN)}, {13}},
    {"keypad_enter", {keyDown(SDLK_KP_ENTER, KMOD_NUM, SDL_SCANCODE_KP_ENTER)}, {13}},
    {"ctrl_enter", {keyDown(SDLK_RETURN, KMOD_LCTRL)}, {10}},
    {"ctrl_backspace", {keyDown(SDLK_BACKSPACE, KMOD_RCTRL)}, {127}},
    {"tab", {keyDown(SDLK_TAB)}, {9}},
    {"shift_tab", {keyDown(SDLK_TAB, KMOD_LSHIFT)}, {0, 15}},
    {"ctrl_a", {keyDown(SDLK_a, KMOD_LCTRL)}, {1}},
    {"ctrl_c", {keyDown(SDLK_c, KMOD_LCTRL)}, {3}},
    {"ctrl_z", {keyDown(SDLK_z, KMOD_RCTRL)}, {26}},
    {"shift_alone", {keyDown(SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
    {"key_release", {keyUp(SDLK_ESCAPE)}, {}},
    // Extended keys: 0, then the scan code.
    {"up", {keyDown(SDLK_UP)}, {0, 72}},
    {"down", {keyDown(SDLK_DOWN)}, {0, 80}},
    {"left", {keyDown(SDLK_LEFT)}, {0, 75}},
    {"right", {keyDown(SDLK_RIGHT)}, {0, 77}},
    {"home", {keyDown(SDLK_HOME)}, {0, 71}},
    {"end", {keyDown(SDLK_END)}, {0, 79}},
    {"page_up", {keyDown(SDLK_PAGEUP)}, {0, 73}},
    {"page_down", {keyDown(SDLK_PAGEDOWN)}, {0, 81}},
    {"insert", {keyDown(SDLK_INSERT)}, {0, 82}},
    // SDLK_DELETE is 127, which must not reach the program as a character.
    {"delete", {keyDown(SDLK_DELETE)}, {0, 83}},
    {"ctrl_left", {keyDown(SDLK_LEFT, KMOD_LCTRL)}, {0, 115}},
    {"ctrl_right", {keyDown(SDLK_RIGHT, KMOD_LCTRL)}, {0, 116}},
    {"ctrl_home", {keyDown(SDLK_HOME, KMOD_LCTRL)}, {0, 119}},
    {"ctrl_end", {keyDown(SDLK_END, KMOD_LCTRL)}, {0, 117}},
    {"shift_up_is_up", {keyDown(SDLK_UP, KMOD_LSHIFT)}, {0, 72}},
    {"f1", {keyDown(SDLK_F1)}, {0, 59}},
    {"f10", {keyDown(SDLK_F10)}, {0, 68}},
    {"f11", {keyDown(SDLK_F11)}, {0, 133}},
    {"f12", {keyDown(SDLK_F12)}, {0, 134}},
    {"shift_f1", {keyDown(SDLK_F1, KMOD_LSHIFT)}, {0, 84}},
    {"shift_f10", {keyDown(SDLK_F10, KMOD_RSHIFT)}, {0, 93}},
    {"ctrl_f1", {keyDown(SDLK_F1, KMOD_LCTRL)}, {0, 94}},
    {"alt_f1", {keyDown(SDLK_F1, KMOD_LALT)}, {0, 104}},
    {"alt_beats_shift_on_f2", {keyDown(SDLK_F2, KMOD_LALT | KMOD_LSHIFT)}, {0, 105}},
    // The keypad without NumLock is the navigation printed on it; with NumLock, digits.
    {"keypad_8_without_numlock", {keyDown(SDLK_KP_8, KMOD_NONE, SDL_SCANCODE_KP_8)}, {0, 72}},
    {"keypad_5_without_numlock", {keyDown(SDLK_KP_5, KMOD_NONE, SDL_SCANCODE_KP_5)}, {0, 76}},
    {"keypad_period_without_numlock",
     {keyDown(SDLK_KP_PERIOD, KMOD_NONE, SDL_SCANCODE_KP_PERIOD)},
     {0, 83}},
    {"keypad_8_with_numlock",
     {keyDown(SDLK_KP_8, KMOD_NUM, SDL_SCANCODE_KP_8), textInput("8")},
     {56}},
    // Alt chords: SDL still sends the letter as text, which must not be typed as well.
    {"alt_x_text_swallowed", {keyDown(SDLK_x, KMOD_LALT), textInput("x"), keyUp(SDLK_x)}, {0, 45}},
    {"alt_q", {keyDown(SDLK_q, KMOD_LALT), textInput("q")}, {0, 16}},
    {"alt_p", {keyDown(SDLK_p, KMOD_LALT), textInput("p")}, {0, 25}},
    {"alt_a", {keyDown(SDLK_a, KMOD_LALT), textInput("a")}, {0, 30}},
    {"alt_l", {keyDown(SDLK_l, KMOD_LALT), textInput("l")}, {0, 38}},
    {"alt_z", {keyDown(SDLK_z, KMOD_LALT), textInput("z")}, {0, 44}},
    {"alt_m", {keyDown(SDLK_m, KMOD_LALT), textInput("m")}, {0, 50}},
    {"alt_1", {keyDown(SDLK_1, KMOD_LALT), textInput("1")}, {0, 120}},
    {"alt_0", {keyDown(SDLK_0, KMOD_LALT), textInput("0")}, {0, 129}},
    {"only_the_chords_own_text_is_swallowed",
     {keyDown(SDLK_x, KMOD_LALT), textInput("x"), textInput("y")},
     {0, 45, 121}},
    {"typing_resumes_after_an_alt_chord",
     {keyDown(SDLK_x, KMOD_LALT), textInput("x"), keyUp(SDLK_x), keyDown(SDLK_y), textInput("y")},
     {0, 45, 121}},
    // The enhanced keyboard's chords of the navigation keys.
    {"ctrl_up", {keyDown(SDLK_UP, KMOD_LCTRL)}, {0, 141}},
    {"ctrl_down", {keyDown(SDLK_DOWN, KMOD_RCTRL)}, {0, 145}},
    {"alt_up", {keyDown(SDLK_UP, KMOD_LALT)}, {0, 152}},
    {"alt_delete", {keyDown(SDLK_DELETE, KMOD_RALT)}, {0, 163}},
    {"ctrl_keypad_8_without_numlock",
     {keyDown(SDLK_KP_8, KMOD_LCTRL, SDL_SCANCODE_KP_8)},
     {0, 141}},
    // Shift stands in for NumLock; Alt on the keypad types a character by its number.
    {"shift_keypad_8_types_its_digit",
     {keyDown(SDLK_KP_8, KMOD_LSHIFT, SDL_SCANCODE_KP_8), textInput("8")},
     {56}},
    {"alt_keypad_8_gives_nothing", {keyDown(SDLK_KP_8, KMOD_LALT, SDL_SCANCODE_KP_8)}, {}},
    // Ctrl chords that still type their character under X11.
    {"ctrl_minus_text_swallowed", {keyDown(SDLK_MINUS, KMOD_LCTRL), textInput("-")}, {31}},
    {"ctrl_one_gives_nothing", {keyDown(SDLK_1, KMOD_LCTRL), textInput("1")}, {}},
    {"ctrl_two", {keyDown(SDLK_2, KMOD_LCTRL)}, {0, 3}},
    {"swallowing_ends_with_the_key",
     {keyDown(SDLK_a, KMOD_LCTRL), keyUp(SDLK_a), textInput("b")},
     {1, 98}},
    {"alt_with_a_key_of_no_code_types_nothing",
     {keyDown(SDL_Keycode(0xE9), KMOD_LALT), textInput("\xC3\xA9")},
     {}},
    // AltGr that reports as the mode switch is no chord: its character is typed.
    {"altgr_mode_types_its_text", {keyDown(SDLK_q, KMOD_MODE), textInput("@")}, {64}},
    {"print_screen_gives_nothing", {keyDown(SDLK_PRINTSCREEN)}, {}},
    {"pause_gives_nothing", {keyDown(SDLK_PAUSE, KMOD_LCTRL)}, {}},
};

// Makes a test of its own from each row, named like Keys/KeyTranslation.GivesThePcCodes/alt_q, so
// one row can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTranslation, ::testing::ValuesIn(kKeyCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The neutral event of each key press.
struct KeyEventCase {
  const char* name;
  SDL_Keycode sym;
  // SDL's raw mask, where left and right keys have separate bits and the lock states are mixed in
  // with the held keys.
  Uint16 mod;
  // Rows for ordinary keys mostly leave this unknown, so those keys must be recognised from sym
  // alone. The keypad rows give both values.
  SDL_Scancode scancode;
  // Only the key and modifiers are compared with the row. Text is checked against 0 for every row,
  // so a text value written here would have no effect.
  pc::KeyEvent event;
};

void PrintTo(const KeyEventCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

// The flags are positional: Shift, Ctrl, Alt. Reordering the fields of KeyModifiers would silently
// change what these three constants and the all_three row mean.
constexpr pc::KeyModifiers kShift{true, false, false};
constexpr pc::KeyModifiers kCtrl{false, true, false};
constexpr pc::KeyModifiers kAlt{false, false, true};

// Separate from KeyTranslation because the parameter type differs. These rows call keyEventOf
// directly, with no translator and so no earlier events to influence the result.
class KeyEvents : public ::testing::TestWithParam<KeyEventCase> {};

TEST_P(KeyEvents, NameTheKeyAndItsModifiers) {
  const KeyEventCase& c = GetParam();
  // The braces zero the fields that the test does not set; without them those would hold
  // indeterminate values.
  SDL_Keysym keysym{};
  keysym.sym = c.sym;
  keysym.mod = c.mod;
  keysym.scancode = c.scancode;
  const pc::KeyEvent event = keyEventOf(keysym);
  // The streamed name is that of the key actually returned, which makes a mismatch readable.
  EXPECT_EQ(event.key, c.event.key) << pc::keyName(event.key);
  EXPECT_EQ(event.modifiers, c.event.modifiers);
  // Holds even for letters: Q gives Key::Q without a character, because SDL sends the character in
  // a text event of its own. Filling it in here too would report it twice.
  EXPECT_EQ(event.text, 0u);
}

constexpr SDL_Scancode kNoScancode = SDL_SCANCODE_UNKNOWN;

// Keys without a PC counterpart, such as F13, give Key::None rather than an error. Keypad 5 is
// Centre with no modifier or with Ctrl, but None with NumLock, Shift or Alt, and the held Shift or
// Alt is still reported. Print Screen and Pause have keys here although they give no codes in the
// table above.
const KeyEventCase kKeyEventCases[] = {
    {"letter", SDLK_q, KMOD_NONE, SDL_SCANCODE_Q, {pc::Key::Q, {}}},
    {"right_shift", SDLK_z, KMOD_RSHIFT, SDL_SCANCODE_Z, {pc::Key::Z, kShift}},
    {"right_ctrl", SDLK_c, KMOD_RCTRL, SDL_SCANCODE_C, {pc::Key::C, kCtrl}},
    {"right_alt", SDLK_m, KMOD_RALT, SDL_SCANCODE_M, {pc::Key::M, kAlt}},
    {"all_three",
     SDLK_F3,
     KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT,
     kNoScancode,
     {pc::Key::F3, {true, true, true}}},
    {"caps_and_num_lock_are_no_modifiers",
     SDLK_UP,
     KMOD_CAPS | KMOD_NUM,
     kNoScancode,
     {pc::Key::Up, {}}},
    {"digit", SDLK_7, KMOD_NONE, kNoScancode, {pc::Key::Digit7, {}}},
    {"zero", SDLK_0, KMOD_NONE, kNoScancode, {pc::Key::Digit0, {}}},
    {"minus", SDLK_MINUS, KMOD_NONE, kNoScancode, {pc::Key::Minus, {}}},
    {"equals", SDLK_EQUALS, KMOD_NONE, kNoScancode, {pc::Key::Equals, {}}},
    {"left_bracket", SDLK_LEFTBRACKET, KMOD_NONE, kNoScancode, {pc::Key::LeftBracket, {}}},
    {"quote", SDLK_QUOTE, KMOD_NONE, kNoScancode, {pc::Key::Apostrophe, {}}},
    {"back_quote", SDLK_BACKQUOTE, KMOD_NONE, kNoScancode, {pc::Key::Grave, {}}},
    {"slash", SDLK_SLASH, KMOD_NONE, kNoScancode, {pc::Key::Slash, {}}},
    {"space", SDLK_SPACE, KMOD_NONE, kNoScancode, {pc::Key::Space, {}}},
    {"escape", SDLK_ESCAPE, KMOD_NONE, kNoScancode, {pc::Key::Escape, {}}},
    {"backspace", SDLK_BACKSPACE, KMOD_NONE, kNoScancode, {pc::Key::Backspace, {}}},
    {"tab", SDLK_TAB, KMOD_NONE, kNoScancode, {pc::Key::Tab, {}}},
    {"return", SDLK_RETURN, KMOD_NONE, kNoScancode, {pc::Key::Enter, {}}},
    {"keypad_enter", SDLK_KP_ENTER, KMOD_NUM, SDL_SCANCODE_KP_ENTER, {pc::Key::Enter, {}}},
    {"delete", SDLK_DELETE, KMOD_NONE, kNoScancode, {pc::Key::Delete, {}}},
    {"page_down", SDLK_PAGEDOWN, KMOD_NONE, kNoScancode, {pc::Key::PageDown, {}}},
    {"f12", SDLK_F12, KMOD_NONE, kNoScancode, {pc::Key::F12, {}}},
    {"f13_is_no_pc_key", SDLK_F13, KMOD_NONE, kNoScancode, {pc::Key::None, {}}},
    {"print_screen", SDLK_PRINTSCREEN, KMOD_NONE, kNoScancode, {pc::Key::PrintScreen, {}}},
    {"scroll_lock", SDLK_SCROLLLOCK, KMOD_NONE, kNoScancode, {pc::Key::ScrollLock, {}}},
    {"pause", SDLK_PAUSE, KMOD_NONE, kNoScancode, {pc::Key::Pause, {}}},
    {"accented_key_is_text_only", SDL_Keycode(0xE9), KMOD_NONE, kNoScancode, {pc::Key::None, {}}},
    {"altgr_mode_switch_is_no_modifier", SDLK_q, KMOD_MODE, kNoScancode, {pc::Key::Q, {}}},
    {"keypad_7", SDLK_KP_7, KMOD_NONE, SDL_SCANCODE_KP_7, {pc::Key::Home, {}}},
    {"keypad_9", SDLK_KP_9, KMOD_NONE, SDL_SCANCODE_KP_9, {pc::Key::PageUp, {}}},
    {"keypad_4", SDLK_KP_4, KMOD_NONE, SDL_SCANCODE_KP_4, {pc::Key::Left, {}}},
    {"keypad_5", SDLK_KP_5, KMOD_NONE, SDL_SCANCODE_KP_5, {pc::Key::Centre, {}}},
    {"keypad_6", SDLK_KP_6, KMOD_NONE, SDL_SCANCODE_KP_6, {pc::Key::Right, {}}},
    {"keypad_1", SDLK_KP_1, KMOD_NONE, SDL_SCANCODE_KP_1, {pc::Key::End, {}}},
    {"keypad_2", SDLK_KP_2, KMOD_NONE, SDL_SCANCODE_KP_2, {pc::Key::Down, {}}},
    {"keypad_3", SDLK_KP_3, KMOD_NONE, SDL_SCANCODE_KP_3, {pc::Key::PageDown, {}}},
    {"keypad_0", SDLK_KP_0, KMOD_NONE, SDL_SCANCODE_KP_0, {pc::Key::Insert, {}}},
    {"keypad_period", SDLK_KP_PERIOD, KMOD_NONE, SDL_SCANCODE_KP_PERIOD, {pc::Key::Delete, {}}},
    {"ctrl_keypad_5", SDLK_KP_5, KMOD_LCTRL, SDL_SCANCODE_KP_5, {pc::Key::Centre, kCtrl}},
    {"keypad_5_with_numlock", SDLK_KP_5, KMOD_NUM, SDL_SCANCODE_KP_5, {pc::Key::None, {}}},
    {"keypad_5_with_shift", SDLK_KP_5, KMOD_LSHIFT, SDL_SCANCODE_KP_5, {pc::Key::None, kShift}},
    {"keypad_5_with_alt", SDLK_KP_5, KMOD_LALT, SDL_SCANCODE_KP_5, {pc::Key::None, kAlt}},
};

// The prefix Keys can be used again because it has to be unique only within one fixture.
INSTANTIATE_TEST_SUITE_P(Keys, KeyEvents, ::testing::ValuesIn(kKeyEventCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The text is three bytes but two characters, since \xC3\xA9 is the UTF-8 form of one letter.
// Splitting by bytes would give three events.
TEST(KeyTranslatorEvents, TextGivesOneEventPerCharacter) {
  KeyTranslator translator;
  const std::vector<pc::KeyEvent> events = translator.events(textInput("a\xC3\xA9"));
  // A text event does not say which key was pressed, so key and modifiers stay empty. The
  // character is its Unicode value, 233 for the accented letter, where translate gives 130 for the
  // same bytes.
  const std::vector<pc::KeyEvent> expected{{pc::Key::None, {}, U'a'},
                                           {pc::Key::None, {}, U'\u00E9'}};
  EXPECT_EQ(events, expected);
}

// The window may pass in any SDL event without sorting out the keyboard ones first. A release must
// give nothing, or each key would count twice.
TEST(KeyTranslatorEvents, KeyReleaseAndOtherEventsGiveNone) {
  KeyTranslator translator;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  // This translator has seen no press of the key, so a release on its own must be harmless too.
  EXPECT_TRUE(translator.events(keyUp(SDLK_a)).empty());
  EXPECT_TRUE(translator.events(motion).empty());
}

}  // namespace
}  // namespace zelvane::frontends::window
