#pragma once
// SDL keyboard events to key codes as a PC gives them: a character code, or 0 then a scan code.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace zelvane::platform::window {

class KeyTranslator {
 public:
  // The codes one event gives, in order; most events give none. Characters come from
  // SDL_TEXTINPUT, so keyboard layouts work; keys that type nothing come from SDL_KEYDOWN.
  std::vector<std::uint8_t> translate(const SDL_Event& event);

 private:
  // An Alt chord has been given as a code; the one text SDL sends after it is not typed.
  bool swallowText_ = false;
};

}  // namespace zelvane::platform::window
