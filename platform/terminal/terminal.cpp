#include "platform/terminal/terminal.h"

#include <unistd.h>

#include "platform/terminal/terminal_front_end.h"

namespace zelvane::platform {

bool terminalCanOpen() {
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

FrontEnd* openTerminalFrontEnd() {
  if (!terminalCanOpen()) return nullptr;
  // Lives as long as the process: it ends in exitProcess, or by a signal.
  static FrontEnd* const frontEnd = [] {
    terminal::TerminalSettings settings;
    settings.inputFd = STDIN_FILENO;
    settings.outputFd = STDOUT_FILENO;
    return terminal::TerminalFrontEnd::open(settings).release();
  }();
  return frontEnd;
}

}  // namespace zelvane::platform
