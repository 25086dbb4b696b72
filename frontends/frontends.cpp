#include "frontends/frontends.h"

#include <array>
#include <cstdio>
#include <string>

#ifdef __EMSCRIPTEN__
#include "frontends/browser/browser.h"
#else
#include "frontends/terminal/terminal.h"
#include "frontends/window/window.h"
#endif

namespace zelvane::platform {

namespace {

constexpr std::array kFrontEnds = {
#ifdef __EMSCRIPTEN__
    // The web build runs in its page and nowhere else.
    FrontEndEntry{"browser", "a web page", browserCanOpen, openBrowserFrontEnd},
#else
    FrontEndEntry{"window", "a display server (DISPLAY or WAYLAND_DISPLAY set)", windowCanOpen,
                  openWindowFrontEnd},
    FrontEndEntry{"terminal", "standard input and output to be a terminal", terminalCanOpen,
                  openTerminalFrontEnd},
#endif
};

}  // namespace

std::span<const FrontEndEntry> frontEndList() {
  return kFrontEnds;
}

std::string frontEndNames() {
  std::string names;
  for (const FrontEndEntry& entry : kFrontEnds) {
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

const FrontEndEntry* findFrontEnd(std::string_view name) {
  for (const FrontEndEntry& entry : kFrontEnds)
    if (name == entry.name) return &entry;
  return nullptr;
}

FrontEnd* openFirstFrontEnd() {
  for (const FrontEndEntry& entry : kFrontEnds) {
    if (!entry.canOpen()) continue;
    if (FrontEnd* frontEnd = entry.open()) return frontEnd;
  }
  std::fputs(
      "zelvane: no display to run on: no window system answered and standard input and "
      "output are not a terminal\n",
      stderr);
  return nullptr;
}

FrontEnd* openNamedFrontEnd(const FrontEndEntry& entry) {
  if (entry.canOpen()) {
    if (FrontEnd* frontEnd = entry.open()) return frontEnd;
    std::fprintf(stderr, "zelvane: the %s front end did not open\n", entry.name);
    return nullptr;
  }
  std::fprintf(stderr, "zelvane: the %s front end needs %s\n", entry.name, entry.needs);
  return nullptr;
}

}  // namespace zelvane::platform
