#pragma once
// SDL keyboard events to the neutral key events of pc/pc_keyboard.h, and through its
// table to the codes a PC gives.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "pc/pc_keyboard.h"

namespace zelvane::frontends::window {

// The key of a key press with its modifiers, no text: SDL sends the text in an event of its own.
// The keypad without NumLock (and without Shift, which types the digit) is the navigation keys.
pc::KeyEvent keyEventOf(const SDL_Keysym& keysym);

class KeyTranslator {
 public:
  // The neutral events one SDL event gives, in order: one for a key press, one per character
  // of a text input, none for anything else.
  std::vector<pc::KeyEvent> events(const SDL_Event& event);
  // The PC codes of those events.
  std::vector<std::uint8_t> translate(const SDL_Event& event);

 private:
  // A chord (Ctrl or Alt with a key) has been given by its key; the one text SDL may send
  // after it is not typed.
  bool swallowText_ = false;
};

}  // namespace zelvane::frontends::window
