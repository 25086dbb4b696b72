#pragma once
// The bytes a terminal sends for keys, turned into the neutral key events of
// pc/pc_keyboard.h, and through its table into the codes a PC keyboard gives.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc_keyboard.h"

namespace zelvane::frontends::terminal {

// How long held bytes (a lone Esc, part of a sequence) wait for the rest of their key.
inline constexpr int kKeyTimeoutMs = 40;

// What arriving bytes are skipped as: nothing, the rest of a string (OSC, DCS, APC, PM, SOS)
// up to its end, or the rest of a sequence too long to be a key up to its final byte.
enum class Skip { None, String, Sequence };

class KeyDecoder {
 public:
  // Appends the event of every key that the bytes so far complete.
  void feed(std::string_view bytes, std::vector<pc::KeyEvent>& events);
  // The same as PC codes.
  void feed(std::string_view bytes, std::vector<std::uint8_t>& codes);
  // True while bytes are held that may still be the start of a longer key, or a string is
  // being skipped; if nothing follows within kKeyTimeoutMs, call timeOut.
  bool waiting() const { return !held_.empty() || skip_ != Skip::None; }
  // Nothing followed: a lone Esc is the Esc key, an unfinished sequence or character is
  // dropped.
  void timeOut(std::vector<pc::KeyEvent>& events);
  void timeOut(std::vector<std::uint8_t>& codes);

 private:
  void decode(bool final, std::vector<pc::KeyEvent>& events);
  std::string held_;
  Skip skip_ = Skip::None;
};

}  // namespace zelvane::frontends::terminal
