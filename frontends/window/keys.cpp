#include "frontends/window/keys.h"

#include "base/utf8.h"
#include "pc/cp437.h"

namespace zelvane::frontends::window {

namespace {

// The keypad's keys without NumLock, by position.
pc::Key keypadNavigation(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_7:
      return pc::Key::Home;
    case SDL_SCANCODE_KP_8:
      return pc::Key::Up;
    case SDL_SCANCODE_KP_9:
      return pc::Key::PageUp;
    case SDL_SCANCODE_KP_4:
      return pc::Key::Left;
    case SDL_SCANCODE_KP_5:
      return pc::Key::Centre;
    case SDL_SCANCODE_KP_6:
      return pc::Key::Right;
    case SDL_SCANCODE_KP_1:
      return pc::Key::End;
    case SDL_SCANCODE_KP_2:
      return pc::Key::Down;
    case SDL_SCANCODE_KP_3:
      return pc::Key::PageDown;
    case SDL_SCANCODE_KP_0:
      return pc::Key::Insert;
    case SDL_SCANCODE_KP_PERIOD:
      return pc::Key::Delete;
    default:
      return pc::Key::None;
  }
}

bool onKeypad(SDL_Scancode scancode) {
  return keypadNavigation(scancode) != pc::Key::None;
}

pc::Key keyOfSym(SDL_Keycode sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return pc::Key(int(pc::Key::F1) + int(sym - SDLK_F1));
  switch (sym) {
    case SDLK_ESCAPE:
      return pc::Key::Escape;
    case SDLK_BACKSPACE:
      return pc::Key::Backspace;
    case SDLK_TAB:
      return pc::Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return pc::Key::Enter;
    case SDLK_UP:
      return pc::Key::Up;
    case SDLK_DOWN:
      return pc::Key::Down;
    case SDLK_LEFT:
      return pc::Key::Left;
    case SDLK_RIGHT:
      return pc::Key::Right;
    case SDLK_HOME:
      return pc::Key::Home;
    case SDLK_END:
      return pc::Key::End;
    case SDLK_PAGEUP:
      return pc::Key::PageUp;
    case SDLK_PAGEDOWN:
      return pc::Key::PageDown;
    case SDLK_INSERT:
      return pc::Key::Insert;
    // SDLK_DELETE is 127, which must not be read as a character.
    case SDLK_DELETE:
      return pc::Key::Delete;
    case SDLK_PRINTSCREEN:
      return pc::Key::PrintScreen;
    case SDLK_SCROLLLOCK:
      return pc::Key::ScrollLock;
    case SDLK_PAUSE:
      return pc::Key::Pause;
    default:
      break;
  }
  // The other keys' keycodes are the characters printed on them, in the layout's terms.
  if (sym > 0 && sym < 0x7F) return pc::keyOfCharacter(char32_t(sym));
  return pc::Key::None;
}

}  // namespace

pc::KeyEvent keyEventOf(const SDL_Keysym& keysym) {
  pc::KeyEvent event;
  event.modifiers = {(keysym.mod & KMOD_SHIFT) != 0, (keysym.mod & KMOD_CTRL) != 0,
                     (keysym.mod & KMOD_ALT) != 0};
  if (onKeypad(keysym.scancode)) {
    // With NumLock, or Shift standing in for it, the keypad types its digit as text; with Alt
    // it starts a character typed by its number, which the PC gave no code for.
    const bool digits = (keysym.mod & KMOD_NUM) != 0 || event.modifiers.shift;
    event.key = digits || event.modifiers.alt ? pc::Key::None : keypadNavigation(keysym.scancode);
    return event;
  }
  event.key = keyOfSym(keysym.sym);
  return event;
}

std::vector<pc::KeyEvent> KeyTranslator::events(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const pc::KeyEvent key = keyEventOf(event.key.keysym);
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
      std::vector<pc::KeyEvent> typed;
      for (char32_t character : base::decodeUtf8(event.text.text))
        typed.push_back(pc::KeyEvent{pc::Key::None, {}, character});
      return typed;
    }
    default:
      return {};
  }
}

std::vector<std::uint8_t> KeyTranslator::translate(const SDL_Event& event) {
  std::vector<std::uint8_t> codes;
  for (const pc::KeyEvent& key : events(event))
    for (std::uint8_t code : pcKeyCodes(key)) codes.push_back(code);
  return codes;
}

}  // namespace zelvane::frontends::window
