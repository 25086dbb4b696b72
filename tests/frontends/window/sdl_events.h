#pragma once
// SDL keyboard events as SDL delivers them, for the tests that feed the window's translation.
#include <SDL.h>

#include <cstring>

namespace zelvane::tests {

inline SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE,
                         SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

inline SDL_Event keyUp(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event event = keyDown(sym, mod);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

// The text SDL sends in an event of its own after a key that types.
inline SDL_Event textInput(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

}  // namespace zelvane::tests
