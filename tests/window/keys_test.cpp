// SDL keyboard events in, key codes as a PC gives them out.
#include "platform/window/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace zelvane::platform::window {
namespace {

// The modifiers travel inside the event, lock keys included, so a row states NumLock with KMOD_NUM
// and needs no separate key press for it. Only the keypad rows pass a scan code; the others leave
// it unknown.
SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE,
                  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  // Zeroed first, so the fields not set here, such as repeat, have a fixed value, and repeat 0
  // means a first press.
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

// SDL tells a release in both type and state, so both are overwritten. The modifiers are those of
// keyDown's default, none, even where the press before it had Alt held.
SDL_Event keyUp(SDL_Keycode sym) {
  SDL_Event event = keyDown(sym);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

SDL_Event text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copying one byte less than the array leaves the last zero of event{} in place, which strncpy
  // would not add for a text that fills it. Longer text would be cut; the longest in the table is
  // five bytes.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// One row of the table: a sequence of events and the codes expected from all of them together.
struct KeyCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<SDL_Event> events;  // as SDL delivers them, text after its key
  // The results of all events joined in order; empty means that the events must give nothing.
  std::vector<int> codes;
};

// GoogleTest finds this by argument lookup, so it has to stay in KeyCase's namespace. Without it a
// failing row would be printed as raw bytes.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

// One translator takes the whole row, since a key can affect the text event after it: Alt+X must
// swallow its own "x". A new one for each row keeps such state out of the next test.
TEST_P(KeyTranslation, GivesThePcCodes) {
  KeyTranslator translator;
  // Held as int so that a mismatch is printed as numbers, not characters.
  std::vector<int> codes;
  for (const SDL_Event& event : GetParam().events)
    for (std::uint8_t code : translator.translate(event)) codes.push_back(code);
  // Compares length as well as order, so a surplus code fails the row just as a missing one does.
  EXPECT_EQ(codes, GetParam().codes);
}

// The leading 0 is what tells Up (0, 72) from a typed "H" (72). Ctrl with a letter gives its place
// in the alphabet, so c is 3 and z is 26. Alt with a letter gives the key's position instead, so q
// to p run from 16 to 25. Function keys count up from a base set by the modifier: F1 is 59, 84
// with Shift, 94 with Ctrl and 104 with Alt, so F10 is 59 + 9 = 68 and Shift+F10 is 84 + 9 = 93.
// F11 and F12 leave that run, at 133 and 134.
const KeyCase kKeyCases[] = {
    // Typed characters come from the text, so the layout decides them.
    {"letter", {keyDown(SDLK_a), text("a"), keyUp(SDLK_a)}, {97}},
    {"shifted_letter", {keyDown(SDLK_h, KMOD_LSHIFT), text("H")}, {72}},
    {"space", {keyDown(SDLK_SPACE), text(" ")}, {32}},
    {"e_acute", {text("\xC3\xA9")}, {130}},
    {"u_umlaut", {text("\xC3\xBC")}, {129}},
    {"several_characters_in_one_text",
     {text("a\xC3\xB1"
           "b")},
     {97, 164, 98}},
    {"euro_has_no_code_and_is_dropped", {text("\xE2\x82\xAC")}, {}},
    {"dropped_character_keeps_its_neighbours",
     {text("x\xE2\x82\xAC"
           "y")},
     {120, 121}},
    {"emoji_is_dropped", {text("\xF0\x9F\x98\x80")}, {}},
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
    {"keypad_8_with_numlock", {keyDown(SDLK_KP_8, KMOD_NUM, SDL_SCANCODE_KP_8), text("8")}, {56}},
    // Alt chords: SDL still sends the letter as text, which must not be typed as well.
    {"alt_x_text_swallowed", {keyDown(SDLK_x, KMOD_LALT), text("x"), keyUp(SDLK_x)}, {0, 45}},
    {"alt_q", {keyDown(SDLK_q, KMOD_LALT), text("q")}, {0, 16}},
    {"alt_p", {keyDown(SDLK_p, KMOD_LALT), text("p")}, {0, 25}},
    {"alt_a", {keyDown(SDLK_a, KMOD_LALT), text("a")}, {0, 30}},
    {"alt_l", {keyDown(SDLK_l, KMOD_LALT), text("l")}, {0, 38}},
    {"alt_z", {keyDown(SDLK_z, KMOD_LALT), text("z")}, {0, 44}},
    {"alt_m", {keyDown(SDLK_m, KMOD_LALT), text("m")}, {0, 50}},
    {"alt_1", {keyDown(SDLK_1, KMOD_LALT), text("1")}, {0, 120}},
    {"alt_0", {keyDown(SDLK_0, KMOD_LALT), text("0")}, {0, 129}},
    {"only_the_chords_own_text_is_swallowed",
     {keyDown(SDLK_x, KMOD_LALT), text("x"), text("y")},
     {0, 45, 121}},
    {"typing_resumes_after_an_alt_chord",
     {keyDown(SDLK_x, KMOD_LALT), text("x"), keyUp(SDLK_x), keyDown(SDLK_y), text("y")},
     {0, 45, 121}},
};

// Names each test after its row, as in Keys/KeyTranslation.GivesThePcCodes/escape. The default
// would be the row's index, which shifts when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTranslation, ::testing::ValuesIn(kKeyCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zelvane::platform::window
