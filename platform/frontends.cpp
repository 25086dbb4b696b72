/*
 * Picks a front end by trying the window first. The terminal is opened only when that gives null,
 * and the message appears only after both have failed.
 */
#include "platform/frontends.h"

#include <cstdio>

#include "platform/terminal/terminal.h"
#include "platform/window/window.h"

namespace zelvane::platform {

FrontEnd* openFrontEnd() {
  if (FrontEnd* window = openWindowFrontEnd()) return window;
  if (FrontEnd* terminal = openTerminalFrontEnd()) return terminal;
  std::fputs(
      "zelvane: no display to run on: no window system answered and standard input and "
      "output are not a terminal\n",
      stderr);
  return nullptr;
}

}  // namespace zelvane::platform
