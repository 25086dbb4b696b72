#include "frontends/terminal/terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "frontends/terminal/picture_probe.h"
#include "frontends/terminal/terminal_front_end.h"
#include "frontends/terminal/terminal_type.h"

namespace zelvane::platform {

bool terminalCanOpen() {
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

FrontEnd* openTerminalFrontEnd() {
  if (!terminalCanOpen()) return nullptr;
  // Before any byte reaches it: a terminal that cannot place the cursor would show the
  // escape sequences as text.
  if (const base::Status usable = terminal::checkTerminalType(std::getenv("TERM")); !usable) {
    std::fprintf(stderr, "%s\n", usable.error().c_str());
    std::exit(1);
  }
  // Lives as long as the process: it ends in exitProcess, or by a signal.
  static FrontEnd* const frontEnd = [] {
    terminal::TerminalSettings settings;
    settings.inputFd = STDIN_FILENO;
    settings.outputFd = STDOUT_FILENO;
    const char* type = std::getenv("TERM");
    // Only a hint: the terminal's own answer says whether a multiplexer is there.
    settings.mayBeMultiplexed =
        terminal::mayBeMultiplexed(std::getenv("TMUX"), std::getenv("STY"), type);
    settings.tmuxPassesStrings = terminal::askTmuxWhetherItPassesStrings;
    settings.traits = terminal::terminalTraits(type);
    settings.emulator =
        terminal::emulatorNamed(type, std::getenv("XTERM_VERSION"), std::getenv("KITTY_WINDOW_ID"));
    settings.traits.directColour =
        terminal::takesDirectColour(std::getenv("COLORTERM"), type, settings.traits.directColour);
    settings.characters = {terminal::localeIsUtf8(), settings.traits.lineDrawing};
    return terminal::TerminalFrontEnd::open(settings).release();
  }();
  return frontEnd;
}

}  // namespace zelvane::platform
