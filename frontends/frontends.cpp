/*
 * Picks the display the program runs on from a table fixed at compile time, with one set of
 * entries for the web build and another for native builds. Opening takes two steps: canOpen is
 * asked first, and only a yes leads to open, which can still fail with a reason. A caller either
 * has the table tried in order or looks up one entry by name and opens that alone. A failure to
 * open is printed on standard error and returned as null, leaving the next step to the caller.
 */
#include "frontends/frontends.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"

#ifdef __EMSCRIPTEN__
#include "frontends/browser/browser.h"
#else
#include "frontends/terminal/session.h"
#include "frontends/terminal/terminal.h"
#include "frontends/window/window.h"
#endif

namespace zelvane::frontends {

namespace {

// The order is the preference: natively, openFirstFrontEnd reaches the terminal only after the
// window could not open.
constexpr std::array kFrontEnds = {
#ifdef __EMSCRIPTEN__
    // The web build runs in its page and nowhere else.
    FrontEndEntry{"browser", "a web page", browser::browserCanOpen, browser::openBrowserFrontEnd},
#else
    FrontEndEntry{"window", "a display server (DISPLAY or WAYLAND_DISPLAY set)",
                  window::windowCanOpen, window::openWindowFrontEnd},
    FrontEndEntry{"terminal", "standard input and output to be a terminal",
                  terminal::terminalCanOpen, terminal::openTerminalFrontEnd},
#endif
};

}  // namespace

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

pc::FrontEnd* openFirstFrontEnd() {
  // Gathers a reason only from a front end whose canOpen said yes and whose open then failed;
  // otherwise it stays empty and adds nothing to the message.
  std::string reasons;
  for (const FrontEndEntry& entry : kFrontEnds) {
    if (!entry.canOpen()) continue;
    const auto opened = entry.open();
    if (opened) return *opened;
    reasons += std::string(" (") + entry.name + ": " + base::printable(opened.error()) + ")";
  }
  std::fprintf(stderr,
               "zelvane: no display to run on: no window system answered%s and standard input "
               "and output are not a terminal\n",
               reasons.c_str());
  return nullptr;
}

pc::FrontEnd* openNamedFrontEnd(const FrontEndEntry& entry) {
  if (entry.canOpen()) {
    const auto opened = entry.open();
    if (opened) return *opened;
    std::fprintf(stderr, "zelvane: the %s front end did not open: %s\n", entry.name,
                 base::printable(opened.error()).c_str());
    return nullptr;
  }
  std::fprintf(stderr, "zelvane: the %s front end needs %s\n", entry.name, entry.needs);
  return nullptr;
}

void endWithFailure(const char* reason) {
#ifndef __EMSCRIPTEN__
  // Done by hand because std::exit does not unwind the stack, so no caller's local object would
  // get to do it.
  terminal::restoreTerminal();
#endif
  std::fprintf(stderr, "zelvane: %s\n", reason);
  std::exit(1);
}

}  // namespace zelvane::frontends
