#pragma once
// A browser's keydown, as KeyboardEvent.code and .key give it, to the PC keyboard's neutral
// key event. Plain strings in, so the same mapping is tested natively.
#include <string_view>

#include "pc/pc_keyboard.h"

namespace zelvane::frontends::browser {

struct BrowserKey {
  std::string_view code;  // the key's place on the keyboard: "KeyA", "Numpad8", "ArrowUp"
  std::string_view key;   // what it means in the user's layout: "a", "ArrowUp", "Dead"
  pc::KeyModifiers modifiers;
  bool meta = false;  // the Command or Windows key: its chords belong to the browser
};

// Letters go by the character the layout gives, so Ctrl and Alt chords follow the letter a
// user sees on the key; every other key goes by its place, except the keypad, whose keys
// mean what NumLock makes them. Text is the key's character when it types exactly one.
pc::KeyEvent keyEventFromBrowser(const BrowserKey& browserKey);

}  // namespace zelvane::frontends::browser
