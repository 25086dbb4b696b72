/*
 * Turns SDL key and text events into the byte codes a PC keyboard gives. A key press goes through
 * keyDown, which tries function keys, navigation keys, control keys and then Alt and Ctrl chords,
 * and gives nothing for a key that should arrive as text. Text events are decoded from UTF-8 and
 * mapped to code page 437. The two paths share swallowText_, which a key press sets and the next
 * text event reads, so events must be passed in the order SDL gives them.
 */
#include "platform/window/keys.h"

#include <optional>

#include "platform/cp437.h"

namespace zelvane::platform::window {

namespace {

using Codes = std::vector<std::uint8_t>;

struct Modifiers {
  bool shift;
  bool ctrl;
  bool alt;
  bool numLock;
};

Codes extended(int scanCode) {
  return {0, std::uint8_t(scanCode)};
}

// The PC's scan codes of the letter keys, A to Z.
constexpr std::uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Function keys: the BIOS looks at Alt first, then Ctrl, then Shift.
std::optional<Codes> functionKey(SDL_Keycode sym, const Modifiers& mods) {
  // SDL's F1 to F10 are consecutive, so n counts from 0: Shift+F3 gives 84 + 2 = 86. F11 and F12
  // are handled apart because their codes do not follow on.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const int n = int(sym - SDLK_F1);
    if (mods.alt) return extended(104 + n);
    if (mods.ctrl) return extended(94 + n);
    if (mods.shift) return extended(84 + n);
    return extended(59 + n);
  }
  if (sym == SDLK_F11 || sym == SDLK_F12) {
    const int n = sym == SDLK_F11 ? 0 : 1;
    if (mods.alt) return extended(139 + n);
    if (mods.ctrl) return extended(137 + n);
    if (mods.shift) return extended(135 + n);
    return extended(133 + n);
  }
  return std::nullopt;
}

struct Navigation {
  int plain;
  int withCtrl;  // 0: Ctrl changes nothing
};

std::optional<Navigation> navigationOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_HOME:
      return Navigation{71, 119};
    case SDLK_UP:
      return Navigation{72, 0};
    case SDLK_PAGEUP:
      return Navigation{73, 132};
    case SDLK_LEFT:
      return Navigation{75, 115};
    case SDLK_RIGHT:
      return Navigation{77, 116};
    case SDLK_END:
      return Navigation{79, 117};
    case SDLK_DOWN:
      return Navigation{80, 0};
    case SDLK_PAGEDOWN:
      return Navigation{81, 118};
    case SDLK_INSERT:
      return Navigation{82, 0};
    case SDLK_DELETE:
      return Navigation{83, 0};
    default:
      return std::nullopt;
  }
}

// The keypad's digits without NumLock are the navigation keys printed on them; with NumLock
// they type their digit, which arrives as text.
std::optional<SDL_Keycode> keypadNavigation(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_7:
      return SDLK_HOME;
    case SDL_SCANCODE_KP_8:
      return SDLK_UP;
    case SDL_SCANCODE_KP_9:
      return SDLK_PAGEUP;
    case SDL_SCANCODE_KP_4:
      return SDLK_LEFT;
    case SDL_SCANCODE_KP_6:
      return SDLK_RIGHT;
    case SDL_SCANCODE_KP_1:
      return SDLK_END;
    case SDL_SCANCODE_KP_2:
      return SDLK_DOWN;
    case SDL_SCANCODE_KP_3:
      return SDLK_PAGEDOWN;
    case SDL_SCANCODE_KP_0:
      return SDLK_INSERT;
    case SDL_SCANCODE_KP_PERIOD:
      return SDLK_DELETE;
    default:
      return std::nullopt;
  }
}

Codes keyDown(const SDL_Keysym& key, const Modifiers& mods) {
  if (auto codes = functionKey(key.sym, mods)) return *codes;

  std::optional<Navigation> navigation = navigationOf(key.sym);
  // Keypad keys have syms of their own, so they miss navigationOf and are looked up by physical
  // position. With NumLock on, the digits fall through to an empty result.
  if (!navigation && !mods.numLock) {
    if (auto sym = keypadNavigation(key.scancode)) navigation = navigationOf(*sym);
    if (key.scancode == SDL_SCANCODE_KP_5) return extended(76);
  }
  // Comes before the Alt test, so Alt+Home gives the plain 71. Ctrl+Home gives 119, while Ctrl+Up,
  // with no code of its own, stays 72.
  if (navigation)
    return extended(mods.ctrl && navigation->withCtrl != 0 ? navigation->withCtrl
                                                           : navigation->plain);

  // These also precede the Alt test, so Alt+Enter still gives 13.
  switch (key.sym) {
    case SDLK_ESCAPE:
      return {27};
    case SDLK_BACKSPACE:
      return {std::uint8_t(mods.ctrl ? 127 : 8)};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return {std::uint8_t(mods.ctrl ? 10 : 13)};
    case SDLK_TAB:
      return mods.shift ? extended(15) : Codes{9};
    default:
      break;
  }

  if (mods.alt) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return extended(kLetterScanCodes[key.sym - SDLK_a]);
    // Alt+1 to Alt+9 are 120 to 128, Alt+0 is 129.
    if (key.sym >= SDLK_1 && key.sym <= SDLK_9) return extended(120 + int(key.sym - SDLK_1));
    if (key.sym == SDLK_0) return extended(129);
    return {};
  }
  // Ctrl+A to Ctrl+Z are 1 to 26, so Ctrl+C is 3.
  if (mods.ctrl && key.sym >= SDLK_a && key.sym <= SDLK_z)
    return {std::uint8_t(key.sym - SDLK_a + 1)};
  return {};
}

// Decodes UTF-8; a malformed byte is skipped.
std::vector<char32_t> decodeUtf8(const char* text) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char lead = *p;
    int length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      ++p;
      continue;
    }
    int i = 1;
    // Stops at the first byte that is not a continuation, the terminating zero included, so it
    // never reads past the string. For the bytes C3 A9, point goes from 3 to 3 << 6 | 0x29 = 233.
    for (; i < length && (p[i] & 0xC0) == 0x80; ++i) point = (point << 6) | (p[i] & 0x3F);
    if (i == length) out.push_back(point);
    // Skips only the bytes accepted, so after a cut-off sequence decoding resumes at the byte that
    // broke it.
    p += i;
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> KeyTranslator::translate(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    const Uint16 mod = event.key.keysym.mod;
    const Modifiers mods{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
                         (mod & KMOD_NUM) != 0};
    Codes codes = keyDown(event.key.keysym, mods);
    // Alt+x still types "x" after its key: the chord's code stands for it. The other chords
    // type nothing, and swallowing more could lose text that an input method sends late.
    swallowText_ = mods.alt;
    return codes;
  }
  if (event.type == SDL_TEXTINPUT) {
    Codes codes;
    // Covers one text event. Each key press sets the flag afresh, so an Alt chord that typed
    // nothing does not cost the next key its character.
    if (swallowText_) {
      swallowText_ = false;
      return codes;
    }
    for (char32_t point : decodeUtf8(event.text.text)) {
      const int code = unicodeToCp437(point);
      // A negative result means no code for this character, which is then dropped.
      if (code >= 0) codes.push_back(std::uint8_t(code));
    }
    return codes;
  }
  return {};
}

}  // namespace zelvane::platform::window
