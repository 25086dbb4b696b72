#include "platform/terminal/terminal.h"

#include <unistd.h>

#include "platform/terminal/terminal_front_end.h"

namespace zelvane::platform {

FrontEnd* openTerminalFrontEnd() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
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
