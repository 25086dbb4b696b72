// The real zelvane on a pty, the benchmark playing a terminal that answers the picture probe
// as kitty or as a sixel terminal: the time from the key that confirms the letters to the
// picture's last byte, and the picture's bytes.
#include <benchmark/benchmark.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/frontends/terminal/pty.h"

namespace {

using Clock = std::chrono::steady_clock;

// zelvane on a pty of 80 x 25, what it writes kept in seen.
class Session {
 public:
  explicit Session(const char* program) {
    child_ = ::fork();
    if (child_ == 0) {
      ::setsid();
      ::ioctl(pty_.slave(), TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(pty_.slave(), fd);
      ::close(pty_.master());
      // Beside the binary, where its letters are.
      const std::string folder = std::filesystem::path(program).parent_path().string();
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      ::execl(program, program, "--frontend", "terminal", nullptr);
      ::_exit(127);
    }
  }
  ~Session() {
    if (child_ > 0) {
      ::kill(child_, SIGTERM);
      // The restore bytes must go somewhere for the child to finish writing them.
      pty_.readQuiet(50);
      ::waitpid(child_, nullptr, 0);
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ok() const { return child_ > 0; }
  void type(std::string_view bytes) { pty_.type(bytes); }
  // Reads until marker stands in seen at or after from; false after timeoutMs.
  bool readUntil(std::string_view marker, std::size_t from, int timeoutMs = 5000) {
    return seen_.find(marker, from) != std::string::npos ||
           pty_.readUntil(marker, seen_, timeoutMs);
  }
  // Reads until nothing has come for quietMs.
  void drain(int quietMs) { seen_ += pty_.readQuiet(quietMs); }
  const std::string& seen() const { return seen_; }

 private:
  zelvane::testing::Pty pty_;
  pid_t child_ = -1;
  std::string seen_;
};

const char* program() {
  const char* chosen = std::getenv("ZELVANE_BENCH_PROGRAM");
  return chosen != nullptr ? chosen : ZELVANE_EXE;
}

void terminalPicture(benchmark::State& state, bool kitty) {
  const std::string answer = kitty ? "\x1b_Gi=31;OK\x1b\\\x1b[?62;c" : "\x1b[?62;4c";
  const std::string_view start = kitty ? "\x1b_G" : "\x1bP";
  double bytes = 0;
  for (auto _ : state) {
    Session session(program());
    if (!session.ok() || !session.readUntil("\x1b[c", 0)) {
      state.SkipWithError("no picture probe from zelvane");
      break;
    }
    session.type(answer);
    session.drain(150);  // the title screen
    session.type("\r");
    session.drain(150);  // the letter dialog
    session.type("MWB");
    session.drain(150);
    const std::size_t before = session.seen().size();
    const auto pressed = Clock::now();
    session.type("\r");
    // Kitty's last chunk says m=0; sixel is one string.
    const std::string_view lastPart = kitty ? "m=0;" : start;
    bool shown = session.readUntil(lastPart, before);
    const std::size_t lastAt = shown ? session.seen().find(lastPart, before) : 0;
    shown = shown && session.readUntil("\x1b\\", lastAt);
    const auto last = Clock::now();
    if (!shown) {
      state.SkipWithError("no picture came");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(last - pressed).count());
    bytes = double(session.seen().find("\x1b\\", lastAt) + 2 - session.seen().find(start, before));
  }
  state.counters["bytes"] = bytes;
  state.SetLabel("MWB, 640x480, confirming key to the picture's last byte");
}
// A whole session an iteration, most of it waiting for screens to settle: a fixed count.
const int kIterations = std::getenv("ZELVANE_BENCH_ITERATIONS") != nullptr
                            ? std::max(1, std::atoi(std::getenv("ZELVANE_BENCH_ITERATIONS")))
                            : 10;
BENCHMARK_CAPTURE(terminalPicture, kitty, true)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(terminalPicture, sixel, false)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

}  // namespace
