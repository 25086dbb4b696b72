#include "frontends/window/keys.h"

#include "pc/cp437.h"

namespace zelvane::platform::window {

namespace {

// The keypad's keys without NumLock, by position.
Key keypadNavigation(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_7:
      return Key::Home;
    case SDL_SCANCODE_KP_8:
      return Key::Up;
    case SDL_SCANCODE_KP_9:
      return Key::PageUp;
    case SDL_SCANCODE_KP_4:
      return Key::Left;
    case SDL_SCANCODE_KP_5:
      return Key::Centre;
    case SDL_SCANCODE_KP_6:
      return Key::Right;
    case SDL_SCANCODE_KP_1:
      return Key::End;
    case SDL_SCANCODE_KP_2:
      return Key::Down;
    case SDL_SCANCODE_KP_3:
      return Key::PageDown;
    case SDL_SCANCODE_KP_0:
      return Key::Insert;
    case SDL_SCANCODE_KP_PERIOD:
      return Key::Delete;
    default:
      return Key::None;
  }
}

bool onKeypad(SDL_Scancode scancode) {
  return keypadNavigation(scancode) != Key::None;
}

Key keyOfSym(SDL_Keycode sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return Key(int(Key::F1) + int(sym - SDLK_F1));
  switch (sym) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_INSERT:
      return Key::Insert;
    // SDLK_DELETE is 127, which must not be read as a character.
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_PRINTSCREEN:
      return Key::PrintScreen;
    case SDLK_SCROLLLOCK:
      return Key::ScrollLock;
    case SDLK_PAUSE:
      return Key::Pause;
    default:
      break;
  }
  // The other keys' keycodes are the characters printed on them, in the layout's terms.
  if (sym > 0 && sym < 0x7F) return keyOfCharacter(char32_t(sym));
  return Key::None;
}

}  // namespace

KeyEvent keyEventOf(const SDL_Keysym& keysym) {
  KeyEvent event;
  event.modifiers = {(keysym.mod & KMOD_SHIFT) != 0, (keysym.mod & KMOD_CTRL) != 0,
                     (keysym.mod & KMOD_ALT) != 0};
  if (onKeypad(keysym.scancode)) {
    // With NumLock, or Shift standing in for it, the keypad types its digit as text; with Alt
    // it starts a character typed by its number, which the PC gave no code for.
    const bool digits = (keysym.mod & KMOD_NUM) != 0 || event.modifiers.shift;
    event.key = digits || event.modifiers.alt ? Key::None : keypadNavigation(keysym.scancode);
    return event;
  }
  event.key = keyOfSym(keysym.sym);
  return event;
}

std::vector<KeyEvent> KeyTranslator::events(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const KeyEvent key = keyEventOf(event.key.keysym);
      // Alt+x and Ctrl+- still type their character after the key: the chord stands for it.
      // Only that one text is swallowed, so text an input method sends late still arrives.
      swallowText_ = key.modifiers.ctrl || key.modifiers.alt;
      return {key};
    }
    case SDL_KEYUP:
      swallowText_ = false;
      return {};
    case SDL_TEXTINPUT: {
      if (swallowText_) {
        swallowText_ = false;
        return {};
      }
      std::vector<KeyEvent> typed;
      for (char32_t character : decodeUtf8(event.text.text))
        typed.push_back(KeyEvent{Key::None, {}, character});
      return typed;
    }
    default:
      return {};
  }
}

std::vector<std::uint8_t> KeyTranslator::translate(const SDL_Event& event) {
  std::vector<std::uint8_t> codes;
  for (const KeyEvent& key : events(event))
    for (std::uint8_t code : pcKeyCodes(key)) codes.push_back(code);
  return codes;
}

}  // namespace zelvane::platform::window
