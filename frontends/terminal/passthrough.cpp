#include "frontends/terminal/passthrough.h"

namespace zelvane::frontends::terminal {

namespace {

constexpr std::string_view kStringTerminator = "\x1b\\";

void wrapOnce(std::string& out, std::string_view string) {
  out += "\x1bPtmux;";
  for (const char c : string) {
    if (c == '\x1b') out += c;
    out += c;
  }
  out += kStringTerminator;
}

}  // namespace

std::string tmuxPassthrough(std::string_view bytes, int levels) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 64 + 16);
  std::size_t start = 0;
  while (start < bytes.size()) {
    // One passthrough a string: tmux holds each whole before it hands it on, and a picture's
    // chunks stay small.
    std::size_t end = bytes.find(kStringTerminator, start);
    end = end == std::string_view::npos ? bytes.size() : end + kStringTerminator.size();
    std::string wrapped(bytes.substr(start, end - start));
    for (int level = 0; level < levels; ++level) {
      std::string outer;
      wrapOnce(outer, wrapped);
      wrapped = std::move(outer);
    }
    out += wrapped;
    start = end;
  }
  return out;
}

}  // namespace zelvane::frontends::terminal
