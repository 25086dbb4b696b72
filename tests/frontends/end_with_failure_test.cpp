// A failure no screen can show (out of memory) ends the program with the terminal given back
// first, then one line for the user: the front end runs in a child on a pty, as in zelvane.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "frontends/frontends.h"
#include "frontends/terminal/terminal_front_end.h"
#include "pc/console.h"
#include "pc/host.h"
#include "tests/frontends/terminal/pty.h"

namespace zelvane::frontends {
namespace {

TEST(EndWithFailure, GivesTheTerminalBackThenSaysWhy) {
  tests::Pty pty;
  const termios before = pty.modes();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Standard error is the terminal too, as in a shell: the line must come after the restore.
    ::dup2(pty.slave(), 2);
    pc::resetDisplay();
    terminal::TerminalSettings settings;
    settings.inputFd = settings.outputFd = pty.slave();
    settings.protocol = terminal::PictureProtocol::None;
    auto frontEnd = terminal::TerminalFrontEnd::open(settings);
    if (!frontEnd) std::_Exit(90);
    setFrontEnd(frontEnd.release());
    zelvane::cputs("taken");
    zelvane::kbhit();
    // Raw mode is on now, as when the program runs.
    if (tests::isRaw(pty.modes())) endWithFailure("out of memory");
    std::_Exit(91);
  }
  int status = 0;
  std::string output;
  for (int tries = 0; tries < 100 && ::waitpid(child, &status, WNOHANG) != child; ++tries)
    output += pty.readQuiet(20);
  output += pty.readQuiet(50);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(tests::sameModes(pty.modes(), before));
  // The cursor shown and autowrap on again, and only then the line, which the terminal's own
  // line discipline (OPOST back on) ends with CR LF.
  const std::size_t restored = output.rfind("\x1b[?7h");
  ASSERT_NE(restored, std::string::npos) << output;
  EXPECT_NE(output.rfind("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(output.substr(restored + 5), "zelvane: out of memory\r\n");
}

}  // namespace
}  // namespace zelvane::frontends
