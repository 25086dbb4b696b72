// The same key pressed in the window and in a terminal gives the same PC codes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frontends/terminal/key_decoder.h"
#include "frontends/window/keys.h"
#include "tests/frontends/window/sdl_events.h"

namespace zelvane::frontends {
namespace {

// A key press as SDL delivers it: the key, the text it types if any, the release.
std::vector<SDL_Event> press(SDL_Keycode sym, Uint16 mod = KMOD_NONE, const char* typed = nullptr,
                             SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  // The text comes between press and release, and only the key-down carries the scancode. With
  // typed left null the translator has nothing but the key itself to go by.
  std::vector<SDL_Event> events{tests::keyDown(sym, mod, scancode)};
  if (typed != nullptr) events.push_back(tests::textInput(typed));
  events.push_back(tests::keyUp(sym, mod));
  return events;
}

// Both inputs are held against the one list of codes, so a row passes only if window and terminal
// agree with each other and with the table.
struct CrossCase {
  const char* name;
  std::vector<SDL_Event> window;
  // A std::string, because Ctrl+2 sends a single zero byte, which a plain C string would take for
  // its end. Where a digit follows ESC the literal is split in two, or the hex escape would
  // swallow the digit.
  std::string terminal;  // the bytes an xterm-like terminal sends
  // A leading 0 marks an extended key and the second number is its scan code. An empty list means
  // the key must give nothing.
  std::vector<int> codes;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of CrossCase.
// It makes a failure show the case's name in place of raw events and bytes.
void PrintTo(const CrossCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<int> throughWindow(const std::vector<SDL_Event>& events) {
  // One translator sees the whole sequence, since a key-down and the text after it are one key
  // press. Alt+1 brings both, and must give 0, 120 once with no '1' behind it.
  frontends::window::KeyTranslator translator;
  std::vector<int> codes;
  for (const SDL_Event& event : events)
    for (std::uint8_t code : translator.translate(event)) codes.push_back(code);
  return codes;
}

std::vector<int> throughTerminal(const std::string& bytes) {
  frontends::terminal::KeyDecoder decoder;
  std::vector<std::uint8_t> codes;
  decoder.feed(bytes, codes);
  // A lone ESC may be the Escape key or the start of a longer sequence, and only the lack of
  // further bytes settles it. Without this call the Escape row could not be told from an
  // unfinished sequence. For a sequence already complete it must add nothing.
  decoder.timeOut(codes);
  return {codes.begin(), codes.end()};
}

class CrossCheck : public ::testing::TestWithParam<CrossCase> {};

TEST_P(CrossCheck, WindowAndTerminalGiveThePcCodes) {
  const CrossCase& c = GetParam();
  // Both sides are checked even if the first fails, and the label tells which one went wrong.
  EXPECT_EQ(throughWindow(c.window), c.codes) << "window";
  EXPECT_EQ(throughTerminal(c.terminal), c.codes) << "terminal";
}

// Just the left-hand bit is set, as when one real key is held; SDL's KMOD_SHIFT, KMOD_CTRL and
// KMOD_ALT stand for both sides at once.
constexpr Uint16 kShift = KMOD_LSHIFT;
// With a letter, Ctrl gives its place in the alphabet: C is 3, Z is 26.
constexpr Uint16 kCtrl = KMOD_LCTRL;
// Alt wins over the other modifiers: Alt+Shift+F10 gives 113, nine on from Alt+F1's 104, and
// Ctrl+Alt+A gives the same kind of code as Alt with a letter.
constexpr Uint16 kAlt = KMOD_LALT;

// In the terminal's sequences the modifier number is one plus 1 for Shift, 2 for Alt and 4 for
// Ctrl, so 2 is Shift, 3 Alt, 4 Alt+Shift and 5 Ctrl. In "\x1b[15;5~" the 15 names F5 and the 5
// says Ctrl, which makes 0, 98. With plain characters Alt is an ESC in front instead. Some keys
// come as key;modifier and a final u, others as 27;modifier;key and a tilde.
const CrossCase kCases[] = {
    {"Up", press(SDLK_UP), "\x1b[A", {0, 72}},
    {"ShiftUp", press(SDLK_UP, kShift), "\x1b[1;2A", {0, 72}},
    {"CtrlUp", press(SDLK_UP, kCtrl), "\x1b[1;5A", {0, 141}},
    {"AltUp", press(SDLK_UP, kAlt), "\x1b[1;3A", {0, 152}},
    {"CtrlDown", press(SDLK_DOWN, kCtrl), "\x1b[1;5B", {0, 145}},
    {"AltDown", press(SDLK_DOWN, kAlt), "\x1b[1;3B", {0, 160}},
    {"CtrlLeft", press(SDLK_LEFT, kCtrl), "\x1b[1;5D", {0, 115}},
    {"AltLeft", press(SDLK_LEFT, kAlt), "\x1b[1;3D", {0, 155}},
    {"CtrlRight", press(SDLK_RIGHT, kCtrl), "\x1b[1;5C", {0, 116}},
    {"AltRight", press(SDLK_RIGHT, kAlt), "\x1b[1;3C", {0, 157}},
    {"Home", press(SDLK_HOME), "\x1b[H", {0, 71}},
    {"CtrlHome", press(SDLK_HOME, kCtrl), "\x1b[1;5H", {0, 119}},
    {"AltHome", press(SDLK_HOME, kAlt), "\x1b[1;3H", {0, 151}},
    {"CtrlEnd", press(SDLK_END, kCtrl), "\x1b[1;5F", {0, 117}},
    {"AltEnd", press(SDLK_END, kAlt), "\x1b[1;3F", {0, 159}},
    {"PageUp", press(SDLK_PAGEUP), "\x1b[5~", {0, 73}},
    {"CtrlPageUp", press(SDLK_PAGEUP, kCtrl), "\x1b[5;5~", {0, 132}},
    {"AltPageUp", press(SDLK_PAGEUP, kAlt), "\x1b[5;3~", {0, 153}},
    {"CtrlPageDown", press(SDLK_PAGEDOWN, kCtrl), "\x1b[6;5~", {0, 118}},
    {"AltPageDown", press(SDLK_PAGEDOWN, kAlt), "\x1b[6;3~", {0, 161}},
    {"Insert", press(SDLK_INSERT), "\x1b[2~", {0, 82}},
    {"CtrlInsert", press(SDLK_INSERT, kCtrl), "\x1b[2;5~", {0, 146}},
    {"AltInsert", press(SDLK_INSERT, kAlt), "\x1b[2;3~", {0, 162}},
    {"Delete", press(SDLK_DELETE), "\x1b[3~", {0, 83}},
    {"CtrlDelete", press(SDLK_DELETE, kCtrl), "\x1b[3;5~", {0, 147}},
    {"AltDelete", press(SDLK_DELETE, kAlt), "\x1b[3;3~", {0, 163}},
    {"KeypadCentre", press(SDLK_KP_5, KMOD_NONE, nullptr, SDL_SCANCODE_KP_5), "\x1b[E", {0, 76}},
    {"CtrlKeypadCentre",
     press(SDLK_KP_5, kCtrl, nullptr, SDL_SCANCODE_KP_5),
     "\x1b[1;5E",
     {0, 143}},
    {"AltOne",
     press(SDLK_1, kAlt, "1"),
     "\x1b"
     "1",
     {0, 120}},
    {"AltNine",
     press(SDLK_9, kAlt, "9"),
     "\x1b"
     "9",
     {0, 128}},
    {"AltZero",
     press(SDLK_0, kAlt, "0"),
     "\x1b"
     "0",
     {0, 129}},
    {"AltMinus", press(SDLK_MINUS, kAlt, "-"), "\x1b-", {0, 130}},
    {"AltEquals", press(SDLK_EQUALS, kAlt, "="), "\x1b=", {0, 131}},
    {"F1", press(SDLK_F1), "\x1bOP", {0, 59}},
    {"ShiftF1", press(SDLK_F1, kShift), "\x1b[1;2P", {0, 84}},
    {"CtrlF1", press(SDLK_F1, kCtrl), "\x1b[1;5P", {0, 94}},
    {"AltF1", press(SDLK_F1, kAlt), "\x1b[1;3P", {0, 104}},
    {"F5", press(SDLK_F5), "\x1b[15~", {0, 63}},
    {"ShiftF5", press(SDLK_F5, kShift), "\x1b[15;2~", {0, 88}},
    {"CtrlF5", press(SDLK_F5, kCtrl), "\x1b[15;5~", {0, 98}},
    {"AltF5", press(SDLK_F5, kAlt), "\x1b[15;3~", {0, 108}},
    {"AltShiftF10", press(SDLK_F10, kAlt | kShift), "\x1b[21;4~", {0, 113}},
    {"F11", press(SDLK_F11), "\x1b[23~", {0, 133}},
    {"ShiftF11", press(SDLK_F11, kShift), "\x1b[23;2~", {0, 135}},
    {"CtrlF12", press(SDLK_F12, kCtrl), "\x1b[24;5~", {0, 138}},
    {"AltF12", press(SDLK_F12, kAlt), "\x1b[24;3~", {0, 140}},
    {"Tab", press(SDLK_TAB), "\t", {9}},
    {"ShiftTab", press(SDLK_TAB, kShift), "\x1b[Z", {0, 15}},
    {"CtrlTab", press(SDLK_TAB, kCtrl), "\x1b[27;5;9~", {0, 148}},
    {"AltTab", press(SDLK_TAB, kAlt), "\x1b\t", {0, 165}},
    {"Escape", press(SDLK_ESCAPE), "\x1b", {27}},
    {"AltEscape", press(SDLK_ESCAPE, kAlt), "\x1b[27;3u", {0, 1}},
    {"Backspace", press(SDLK_BACKSPACE), "\x7f", {8}},
    {"CtrlBackspace", press(SDLK_BACKSPACE, kCtrl), "\x1b[127;5u", {127}},
    {"AltBackspace", press(SDLK_BACKSPACE, kAlt), "\x1b\x7f", {0, 14}},
    {"Enter", press(SDLK_RETURN), "\r", {13}},
    {"CtrlEnter", press(SDLK_RETURN, kCtrl), "\x1b[27;5;13~", {10}},
    {"AltEnter", press(SDLK_RETURN, kAlt), "\x1b\r", {0, 28}},
    {"Letter", press(SDLK_a, KMOD_NONE, "a"), "a", {'a'}},
    {"ShiftLetter", press(SDLK_a, kShift, "A"), "A", {'A'}},
    {"AccentedLetter", press(SDLK_UNKNOWN, KMOD_NONE, "\xc3\xa9"), "\xc3\xa9", {130}},
    {"CtrlC", press(SDLK_c, kCtrl), "\x03", {3}},
    {"CtrlZ", press(SDLK_z, kCtrl), "\x1a", {26}},
    {"AltX", press(SDLK_x, kAlt, "x"), "\x1bx", {0, 45}},
    {"AltShiftX", press(SDLK_x, kAlt | kShift, "X"), "\x1bX", {0, 45}},
    {"CtrlAltA", press(SDLK_a, kCtrl | kAlt), "\x1b\x01", {0, 30}},
    {"AltSpace", press(SDLK_SPACE, kAlt, " "), "\x1b ", {32}},
    {"AltSemicolon", press(SDLK_SEMICOLON, kAlt, ";"), "\x1b;", {0, 39}},
    {"CtrlTwo", press(SDLK_2, kCtrl), std::string(1, '\0'), {0, 3}},
    {"CtrlSix", press(SDLK_6, kCtrl), "\x1e", {30}},
    {"CtrlMinus", press(SDLK_MINUS, kCtrl, "-"), "\x1f", {31}},
    {"CtrlBackslash", press(SDLK_BACKSLASH, kCtrl), "\x1c", {28}},
    {"CtrlOneGivesNothing", press(SDLK_1, kCtrl, "1"), "\x1b[49;5u", {}},
};

// GoogleTest takes only letters, digits and underscores in these names and wants each one once, so
// a new row needs a unique name without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Keys, CrossCheck, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zelvane::frontends
