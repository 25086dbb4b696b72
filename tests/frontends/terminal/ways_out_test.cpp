// Every way out of the process gives the terminal back: the front end runs in a child process
// on a pty, as the zelvane binary would, and this test plays the terminal and the other
// processes that send it signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>
#include <tuple>

#include "frontends/terminal/screen_writer.h"
#include "frontends/terminal/terminal.h"
#include "frontends/terminal/terminal_front_end.h"
#include "frontends/terminal/terminal_type.h"
#include "pc/console.h"
#include "pc/graphics.h"
#include "pc/host.h"
#include "tests/frontends/terminal/picture_decoding.h"
#include "tests/frontends/terminal/pty.h"
#include "tests/frontends/terminal/terminal_emulator.h"

namespace zelvane::frontends::terminal {
namespace {

using tests::Pty;

// What the restore ends with: colours reset, the rows below the cursor cleared, cursor shown,
// autowrap on.
constexpr std::string_view kRestoreTail = "\x1b[0m\x1b[J\x1b[?25h\x1b[?7h";
constexpr std::string_view kReady = "child ready";
constexpr std::string_view kLeftover = "below the cursor";

enum class Terminal { Plain, Controlling };

// The front end on the pty's slave side, taking the protocol as said.
TerminalSettings onPty(const Pty& pty, PictureProtocol protocol) {
  TerminalSettings settings;
  settings.inputFd = pty.slave();
  settings.outputFd = pty.slave();
  settings.protocol = protocol;
  return settings;
}

// The child: the front end on the slave side, a screen, and keys that end it in different ways.
[[noreturn]] void runChild(Pty& pty, int reportFd, Terminal terminal) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (terminal == Terminal::Controlling) {
    setsid();
    ioctl(pty.slave(), TIOCSCTTY, 0);
  } else {
    // Its own process group, not an orphaned one, so that a stop signal stops it.
    setpgid(0, 0);
  }
  pc::resetDisplay();
  auto frontEnd = TerminalFrontEnd::open(onPty(pty, PictureProtocol::None));
  if (!frontEnd) std::_Exit(90);
  setFrontEnd(frontEnd.release());
  zelvane::gotoxy(1, 10);
  zelvane::cputs(kLeftover.data());
  zelvane::gotoxy(1, 1);
  zelvane::cputs(kReady.data());
  zelvane::gotoxy(1, 4);
  for (;;) {
    const int code = zelvane::getch();
    const unsigned char byte = std::uint8_t(code);
    [[maybe_unused]] const ssize_t reported = ::write(reportFd, &byte, 1);
    switch (code) {
      case 'q':
        zelvane::exit(1);
      case 'x':
        std::exit(3);
      case 's': {
        volatile std::uintptr_t wild = 16;
        *reinterpret_cast<volatile int*>(wild) = 1;
        break;
      }
      case 'a':
        std::abort();
      default:
        break;
    }
  }
}

class Child {
 public:
  explicit Child(Terminal terminal = Terminal::Plain) {
    before = pty.modes();
    int report[2];
    if (::pipe(report) != 0) throw std::runtime_error("pipe");
    pid = ::fork();
    if (pid == 0) {
      ::close(report[0]);
      runChild(pty, report[1], terminal);
    }
    ::close(report[1]);
    reportFd = report[0];
    // The text comes early in the first paint, the cursor's move to (1, 4) after the last
    // row. A signal sent in between would cut the paint short and leave the cursor elsewhere.
    ready = pty.readUntil(kReady, output) && readAfter("\x1b[25;1H", output.find(kReady)) &&
            readAfter("\x1b[4;1H", output.find("\x1b[25;1H", output.find(kReady)));
  }
  ~Child() {
    if (!reaped) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::close(reportFd);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads until marker stands in the output at or after position from.
  bool readAfter(std::string_view marker, std::size_t from) {
    return output.find(marker, from) != std::string::npos || pty.readUntil(marker, output);
  }

  // Waits for the child to end or stop; its status, or -1 after timeoutMs.
  int wait(int options = 0, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t got = ::waitpid(pid, &status, WNOHANG | options);
      output += pty.readQuiet(5);
      if (got == pid) {
        if (WIFEXITED(status) || WIFSIGNALED(status)) reaped = true;
        output += pty.readQuiet(50);
        return status;
      }
    }
    return -1;
  }

  // The key codes the child has taken so far.
  std::string reported() {
    std::string codes;
    ::fcntl(reportFd, F_SETFL, O_NONBLOCK);
    char buffer[256];
    ssize_t n;
    while ((n = ::read(reportFd, buffer, sizeof buffer)) > 0) codes.append(buffer, std::size_t(n));
    return codes;
  }

  Pty pty;
  termios before{};
  pid_t pid = -1;
  int reportFd = -1;
  bool ready = false;
  bool reaped = false;
  std::string output;
};

struct WayOut {
  const char* name;
  char key;        // typed, or 0
  int signal;      // sent, or 0
  int exitStatus;  // -1 when the process ends by a signal
  int endingSignal;
};

void PrintTo(const WayOut& value, std::ostream* out) {
  *out << value.name;
}

const WayOut kWaysOut[] = {
    {"ProgramExit", 'q', 0, 1, 0},
    {"ExitFromElsewhere", 'x', 0, 3, 0},
    {"Sigterm", 0, SIGTERM, -1, SIGTERM},
    {"Sighup", 0, SIGHUP, -1, SIGHUP},
    {"SigintFromAnotherProcess", 0, SIGINT, -1, SIGINT},
    {"Sigquit", 0, SIGQUIT, -1, SIGQUIT},
    {"SigsegvSent", 0, SIGSEGV, -1, SIGSEGV},
    {"Sigbus", 0, SIGBUS, -1, SIGBUS},
    {"Sigfpe", 0, SIGFPE, -1, SIGFPE},
    {"Sigill", 0, SIGILL, -1, SIGILL},
    {"Sigabrt", 0, SIGABRT, -1, SIGABRT},
    {"RealFault", 's', 0, -1, SIGSEGV},
    {"Abort", 'a', 0, -1, SIGABRT},
};

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, GiveTheTerminalBack) {
  const WayOut& way = GetParam();
  Child child;
  ASSERT_TRUE(child.ready) << child.output;
  ASSERT_TRUE(tests::isRaw(child.pty.modes()));
  if (way.key != 0) child.pty.type(std::string(1, way.key));
  if (way.signal != 0) ::kill(child.pid, way.signal);
  const int status = child.wait();
  ASSERT_NE(status, -1) << "the child did not end";
  if (way.exitStatus >= 0) {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), way.exitStatus);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), way.endingSignal);
  }
  EXPECT_TRUE(tests::sameModes(child.pty.modes(), child.before));
  ASSERT_GE(child.output.size(), kRestoreTail.size());
  EXPECT_EQ(child.output.substr(child.output.size() - kRestoreTail.size()), kRestoreTail);
  EXPECT_EQ(child.output.find(kRestoreTail), child.output.size() - kRestoreTail.size())
      << "restored once";
  // The last screen stays, and the cursor waits where the program left it.
  tests::TerminalEmulator terminal;
  terminal.feed(child.output);
  std::string top;
  std::string below;
  for (int column = 1; column <= int(kReady.size()); ++column)
    top += char(terminal.at(column, 1).character);
  for (int column = 1; column <= int(kLeftover.size()); ++column)
    below += char(terminal.at(column, 10).character);
  EXPECT_EQ(top, kReady);
  // Nothing stays below the cursor to mix with what the shell writes there.
  EXPECT_EQ(below, std::string(kLeftover.size(), ' '));
  EXPECT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
  EXPECT_EQ(terminal.cursorColumn, 1);
  EXPECT_EQ(terminal.cursorRow, 4);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_TRUE(terminal.autowrap);
}

INSTANTIATE_TEST_SUITE_P(Ways, WaysOut, ::testing::ValuesIn(kWaysOut),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(Suspension, StopsRestoredAndComesBackRawAndRepainted) {
  Child child;
  ASSERT_TRUE(child.ready);
  ::kill(child.pid, SIGTSTP);
  int status = child.wait(WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  EXPECT_TRUE(tests::sameModes(child.pty.modes(), child.before));
  EXPECT_NE(child.output.find(kRestoreTail), std::string::npos);

  child.output.clear();
  ::kill(child.pid, SIGCONT);
  ASSERT_TRUE(child.pty.readUntil(kReady, child.output)) << "no repaint after SIGCONT";
  EXPECT_NE(child.output.find(kEraseScreen), std::string::npos);
  EXPECT_NE(child.output.find("\x1b[?7l"), std::string::npos);
  EXPECT_TRUE(tests::isRaw(child.pty.modes()));

  child.pty.type("q");
  status = child.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(tests::sameModes(child.pty.modes(), child.before));
}

TEST(Resize, ToldWhenTooSmallAndRepaintedWhenLargeAgain) {
  Child child;
  ASSERT_TRUE(child.ready);
  child.output.clear();
  child.pty.resize(70, 20);
  ::kill(child.pid, SIGWINCH);
  // The screen keeps off its last row: 24 rows would do.
  EXPECT_TRUE(child.pty.readUntil(
      "Zelvane needs a terminal of at least 80 x 24; this one is 70 x 20", child.output));
  EXPECT_EQ(child.output.find(kReady), std::string::npos);
  // Typed while the notice shows: the screen they would answer is not to be seen.
  child.pty.type("z");
  child.pty.type("y");
  child.output += child.pty.readQuiet(100);
  const std::string notice = tooSmallNotice(70, 20, 24);
  const std::size_t first = child.output.find(notice);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(child.output.find(notice, first + 1), std::string::npos) << "said more than once";

  child.output.clear();
  child.pty.resize(100, 30);
  ::kill(child.pid, SIGWINCH);
  ASSERT_TRUE(child.pty.readUntil(kReady, child.output)) << "no repaint after growing";
  // The ten new rows' worth sent up first (what the terminal may have brought back) in the
  // terminal's own colours, then the clear.
  EXPECT_EQ(child.output.rfind(
                "\x1b[0m\x1b[30;1H" + std::string(10, '\n') + std::string(kEraseScreen), 0),
            0u);
  child.pty.type("q");
  EXPECT_TRUE(WIFEXITED(child.wait()));
  EXPECT_EQ(child.reported(), "q");
}

// foot brings lines back from its scrollback onto the screen when it grows; the repaint must
// not wipe them.
TEST(Resize, TheShellsLinesStayInTheScrollbackWhenTheTerminalGrows) {
  tests::TerminalEmulator terminal;
  terminal.feed("$ ls\r\nnotes.txt\r\n$ zelvane\r\n");
  Child child;
  ASSERT_TRUE(child.ready);
  terminal.feed(child.output);
  const std::vector<std::string> shell{"$ ls", "notes.txt", "$ zelvane"};
  ASSERT_EQ(std::vector(terminal.scrollback.begin(), terminal.scrollback.begin() + 3), shell);
  for (const auto& [columns, rows, shows] :
       {std::tuple{70, 20, std::string_view("end Zelvane.")}, {100, 50, kReady}}) {
    child.output.clear();
    terminal.resize(columns, rows);
    child.pty.resize(columns, rows);
    ::kill(child.pid, SIGWINCH);
    ASSERT_TRUE(child.pty.readUntil(shows, child.output));
    child.output += child.pty.readQuiet(100);
    terminal.feed(child.output);
  }
  ASSERT_GE(terminal.scrollback.size(), 3u);
  EXPECT_EQ(std::vector(terminal.scrollback.begin(), terminal.scrollback.begin() + 3), shell);
  // The 80 x 25 screen centred on 100 x 50.
  std::string top;
  for (int column = 11; column < 11 + int(kReady.size()); ++column)
    top += char(terminal.at(column, 13).character);
  EXPECT_EQ(top, kReady);
  child.pty.type("q");
  EXPECT_TRUE(WIFEXITED(child.wait()));
}

TEST(Resize, CtrlCAtTheNoticeEndsTheProgramAndGivesTheTerminalBack) {
  Child child;
  ASSERT_TRUE(child.ready);
  child.pty.resize(40, 20);
  ::kill(child.pid, SIGWINCH);
  ASSERT_TRUE(child.pty.readUntil("end Zelvane.", child.output));
  child.pty.type("q");  // dropped, as every other key there
  child.pty.type("\x03");
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(child.reported(), "");
  EXPECT_TRUE(tests::sameModes(child.pty.modes(), child.before));
  EXPECT_TRUE(child.output.ends_with(kRestoreTail));
  // The notice stays, the shell's prompt comes below it.
  tests::TerminalEmulator terminal(40, 20);
  terminal.feed(child.output);
  std::string first;
  for (int column = 1; column <= 7; ++column) first += char(terminal.at(column, 1).character);
  EXPECT_EQ(first, "Zelvane");
  EXPECT_EQ(terminal.cursorColumn, 1);
  EXPECT_GT(terminal.cursorRow, 1);
  EXPECT_EQ(terminal.at(1, terminal.cursorRow).character, U' ');
}

// In a child of its own process group: the front end with SETTINGS, and the graphics started,
// which must answer RESULT; the child ends 90 if the front end does not open, 91 if not.
void startGraphicsInChild(const TerminalSettings& settings, int result) {
  setpgid(0, 0);
  pc::resetDisplay();
  auto frontEnd = TerminalFrontEnd::open(settings);
  if (!frontEnd) std::_Exit(90);
  setFrontEnd(frontEnd.release());
  registerbgidriver(BuiltinDriver::EGAVGA);
  int driver = DETECT;
  int mode = 0;
  initgraph(&driver, &mode, "");
  if (graphresult() != result) std::_Exit(91);
}

// Waits in a key's wait with a picture on, which the terminal (80 x 25 cells of 600 x 400
// pixels) is too small for; ends at the key.
[[noreturn]] void runPictureChild(Pty& pty) {
  startGraphicsInChild(onPty(pty, PictureProtocol::Kitty), grOk);
  setfillstyle(SOLID_FILL, 6);
  bar(0, 466, 639, 479);
  zelvane::getch();
  std::_Exit(0);
}

struct RoomCase {
  const char* name;
  bool obeys;  // the terminal takes the cells asked for
  int signal;  // the way out: this signal, or a key when 0
};

void PrintTo(const RoomCase& value, std::ostream* out) {
  *out << value.name;
}

const RoomCase kRoomCases[] = {
    {"TakenThenKey", true, 0},
    {"TakenThenSigterm", true, SIGTERM},
    {"IgnoredThenKey", false, 0},
    {"IgnoredThenSighup", false, SIGHUP},
};

class Room : public ::testing::TestWithParam<RoomCase> {};

// xterm -ti vt340 as it opens: 80 x 24 cells of 6 x 13 pixels (and its border), too few for
// a picture. It is asked for the cells a picture needs; whether it took them or not, every
// way out asks for the old size again.
TEST_P(Room, AskedForAPictureAndGivenBack) {
  const RoomCase& c = GetParam();
  Pty pty(80, 24, 484, 316);
  const pid_t pid = ::fork();
  if (pid == 0) {
    TerminalSettings settings = onPty(pty, PictureProtocol::Sixel);
    settings.emulator = Emulator::Xterm;
    startGraphicsInChild(settings, grOk);
    zelvane::getch();
    zelvane::exit(1);
  }
  std::string output;
  // 640 x 480 pixels are 105.8 x 36.5 cells, one more each way, and the row below a sixel.
  ASSERT_TRUE(pty.readUntil("\x1b[8;39;107t", output));
  if (c.obeys) {
    pty.resize(107, 39, 646, 511);
    ASSERT_TRUE(pty.readUntil("\x1bP", output)) << "no picture once there was room";
  } else {
    ASSERT_TRUE(pty.readUntil("any key goes on.", output));
    output += pty.readQuiet(100);
    tests::TerminalEmulator terminal(80, 24);
    terminal.feed(output);
    std::string said;
    for (int row = 1; row <= 24; ++row) {
      std::string line;
      for (int column = 1; column <= 80; ++column) line += char(terminal.at(column, row).character);
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) said += (said.empty() ? "" : " ") + line;
    }
    EXPECT_NE(said.find("This opens one with room for it: xterm -ti vt340 -geometry 107x39."),
              std::string::npos)
        << said;
  }
  if (c.signal != 0) {
    ::kill(pid, c.signal);
  } else {
    pty.type("x");
  }
  ASSERT_TRUE(pty.readUntil("\x1b[8;24;80t", output)) << "the old size was not asked for";
  EXPECT_EQ(output.find("\x1b[8;24;80t"), output.rfind("\x1b[8;"));
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (c.signal != 0) {
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status)) << status;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, Room, ::testing::ValuesIn(kRoomCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(Resize, APictureShowsAsSoonAsThereIsRoomForIt) {
  Pty pty(80, 25, 600, 400);
  const pid_t pid = ::fork();
  if (pid == 0) runPictureChild(pty);
  std::string output;
  EXPECT_TRUE(pty.readUntil("any key goes on.", output));
  EXPECT_EQ(output.find("\x1b_G"), std::string::npos);

  pty.resize(100, 40, 1000, 800);
  ::kill(pid, SIGWINCH);
  // Asked where the cursor went as the terminal grew: where it was left, so nothing came back
  // from the scrollback, and nothing goes up there.
  std::string asked;
  ASSERT_TRUE(pty.readUntil("\x1b[6n\x1b[c", asked));
  pty.type("\x1b[1;1R\x1b[?62;4c");
  const std::string shown = pty.readQuiet(300);
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  const tests::DecodedPicture picture = tests::decodeKitty(shown);
  EXPECT_EQ(picture.error, "");
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);

  pty.type("q");
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 300 && (ended = ::waitpid(pid, &status, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended != pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    FAIL() << "the key did not end the wait";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// No picture protocol: the program's own "Graphics hardware not detected" path, then, once the
// terminal is given back, one line on standard error (here the same terminal) on how to get
// pictures.
TEST(NoPictures, OneLineSaysHowToGetThemOnceTheTerminalIsBack) {
  Pty pty;
  const pid_t pid = ::fork();
  if (pid == 0) {
    TerminalSettings settings = onPty(pty, PictureProtocol::None);
    settings.errorFd = pty.slave();
    startGraphicsInChild(settings, grNotDetected);
    zelvane::cputs("Graphics Error: Graphics hardware not detected");
    zelvane::exit(1);
  }
  std::string output;
  pty.readUntil("--frontend window", output);
  output += pty.readQuiet(50);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The shell's line ends again: a new line is CR LF. Broken at blanks to the 80 columns, a
  // command kept whole.
  const std::string lines =
      "\r\nzelvane: this terminal shows no pictures; run Zelvane in one with sixel or kitty\r\n"
      "graphics (xterm -ti vt340, kitty, foot, mlterm), or run\r\n"
      "zelvane --frontend window\r\n";
  EXPECT_TRUE(output.ends_with(std::string(kRestoreTail) + lines)) << output;
}

// tmux inside tmux, the outer passing nothing on: the line after the end names the nesting,
// not the terminal, which is not what keeps the pictures away.
TEST(NoPictures, TheLineNamesTmuxInsideTmux) {
  Pty pty;
  const pid_t pid = ::fork();
  if (pid == 0) {
    TerminalSettings settings = onPty(pty, PictureProtocol::None);
    settings.protocol.reset();
    settings.mayBeMultiplexed = true;
    settings.tmuxPassesStrings = [] { return std::optional<bool>(true); };
    settings.probeTimeoutMs = 300;
    settings.errorFd = pty.slave();
    startGraphicsInChild(settings, grNotDetected);
    zelvane::exit(1);
  }
  std::string output;
  // The inner tmux, and outside it the outer one, which hands nothing further on.
  ASSERT_TRUE(pty.readUntil("\x1b[c", output));
  pty.type("\x1b[1;1R\x1b[>84;0;0c\x1b[?1;2c");
  ASSERT_TRUE(pty.readUntil("\x1b\x1b[c", output));
  pty.type("\x1b[>84;0;0c\x1b[?1;2c");
  ASSERT_TRUE(pty.readUntil("--frontend window", output));
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_NE(output.find("zelvane: this tmux runs inside another, which passes no pictures on;"),
            std::string::npos)
      << output;
}

struct UnusableTerminal {
  const char* name;
  const char* type;  // TERM, null for unset
  const char* saying;
};

void PrintTo(const UnusableTerminal& value, std::ostream* out) {
  *out << value.name;
}

const UnusableTerminal kUnusableTerminals[] = {
    {"Dumb", "dumb", "\"dumb\" cannot move the cursor"},
    {"Unknown", "no-such-terminal", "\"no-such-terminal\" is not known here"},
    // Escape codes in TERM are shown, not obeyed: no new title, no cleared screen.
    {"EscapeCodes", "x\x1b]0;owned\x07\x1b[2J",
     "\"x\\x1b]0;owned\\x07\\x1b[2J\" is not known here"},
    {"Unset", nullptr, "TERM is not set"},
    {"Empty", "", "TERM is not set"},
};

class Unusable : public ::testing::TestWithParam<UnusableTerminal> {};

// The zelvane binary's way in, on a pty as standard input and output.
TEST_P(Unusable, TerminalGetsNothingAndTheUserOneLine) {
  Pty pty;
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pty.slave(), STDIN_FILENO);
    ::dup2(pty.slave(), STDOUT_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    if (GetParam().type == nullptr) {
      ::unsetenv("TERM");
    } else {
      ::setenv("TERM", GetParam().type, 1);
    }
    pc::resetDisplay();
    (void)openTerminalFrontEnd();
    std::_Exit(90);
  }
  ::close(errors[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(pty.readQuiet(50), "");
  std::string said;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(errors[0], buffer, sizeof buffer)) > 0) said.append(buffer, std::size_t(n));
  ::close(errors[0]);
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_NE(said.find(GetParam().saying), std::string::npos) << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Types, Unusable, ::testing::ValuesIn(kUnusableTerminals),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(TerminalType, CursorAddressingTerminalsAreUsable) {
  for (const char* type : {"xterm", "xterm-256color", "tmux-256color", "screen", "linux", "vt100"})
    EXPECT_TRUE(checkTerminalType(type).ok()) << type;
}

// The key that ends the program may come first in a paste: the rest of it, however long and
// however long it goes on arriving, must not run in the shell.
TEST(TypedAhead, WhatIsPastedAfterTheLastKeyIsDiscarded) {
  for (const char* end : {"q", "x"}) {  // the program's exit, and exit() from elsewhere
    SCOPED_TRACE(end);
    Child child;
    ASSERT_TRUE(child.ready);
    std::thread paste([&child, end] {
      child.pty.type(std::string(end) + "touch pasted\r");
      for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        child.pty.type(std::string(200, 'p') + "\r");
      }
    });
    const int status = child.wait();
    paste.join();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(child.reported(), end);
    // What the shell would read next.
    termios raw = child.pty.modes();
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(child.pty.slave(), TCSANOW, &raw);
    char buffer[8192];
    const ssize_t left = ::read(child.pty.slave(), buffer, sizeof buffer);
    EXPECT_EQ(left, 0) << std::string(buffer, std::size_t(std::max<ssize_t>(left, 0)));
  }
}

TEST(ControllingTerminal, CtrlCIsAKeyAndNothingIsEchoed) {
  Child child(Terminal::Controlling);
  ASSERT_TRUE(child.ready);
  child.output.clear();
  child.pty.type(
      "\x03"
      "b\x1a");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(child.reported(),
            "\x03"
            "b\x1a");
  const std::string echoed = child.pty.readQuiet(50);
  EXPECT_EQ(echoed.find('b'), std::string::npos) << "echoed: " << echoed;
  child.pty.type("q");
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_TRUE(tests::sameModes(child.pty.modes(), child.before));
}

}  // namespace
}  // namespace zelvane::frontends::terminal
