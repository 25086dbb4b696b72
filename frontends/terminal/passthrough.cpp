#include "frontends/terminal/passthrough.h"

namespace zelvane::frontends::terminal {

std::string tmuxPassthrough(std::string_view bytes) {
  constexpr std::string_view kStringTerminator = "\x1b\\";
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 64 + 16);
  std::size_t start = 0;
  while (start < bytes.size()) {
    // One passthrough a string: tmux holds each whole before it hands it on, and a picture's
    // chunks stay small.
    std::size_t end = bytes.find(kStringTerminator, start);
    end = end == std::string_view::npos ? bytes.size() : end + kStringTerminator.size();
    out += "\x1bPtmux;";
    for (const char c : bytes.substr(start, end - start)) {
      if (c == '\x1b') out += c;
      out += c;
    }
    out += kStringTerminator;
    start = end;
  }
  return out;
}

}  // namespace zelvane::frontends::terminal
