// The real zelvane on a pty, the benchmark playing a terminal that answers the picture probe
// as kitty or as a sixel terminal: the time from the key that confirms the letters to the
// picture's last byte, and the picture's bytes. Its reference, each iteration right after: a
// process on the same kind of pty that, at the same key, writes the very bytes zelvane wrote
// after it; the median of the per-iteration ratios is the counter "x_replayed".
#include <benchmark/benchmark.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/frontends/terminal/pty.h"

namespace {

using Clock = std::chrono::steady_clock;

// zelvane on a pty of 80 x 25, what it writes kept in seen.
class Session {
 public:
  explicit Session(const char* program) {
    child_ = ::fork();
    if (child_ == 0) {
      onPty();
      // Beside the binary, where its letters are.
      const std::string folder = std::filesystem::path(program).parent_path().string();
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      // The type of terminal the session answers as, whatever this one is (none under env -i).
      ::setenv("TERM", "xterm-256color", 1);
      ::execl(program, program, "--frontend", "terminal", nullptr);
      ::_exit(127);
    }
  }
  // A process that plays back bytes: raw like zelvane, it says "ready", and at the first key
  // writes them all.
  explicit Session(const std::string& replay, std::string_view ready) {
    child_ = ::fork();
    if (child_ == 0) {
      onPty();
      termios modes{};
      ::tcgetattr(0, &modes);
      ::cfmakeraw(&modes);
      ::tcsetattr(0, TCSANOW, &modes);
      writeAll(ready);
      char key = 0;
      if (::read(0, &key, 1) == 1) writeAll(replay);
      for (;;) ::pause();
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
  // In the child: the pty as its controlling terminal and its standard streams.
  void onPty() {
    ::setsid();
    ::ioctl(pty_.slave(), TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) ::dup2(pty_.slave(), fd);
    ::close(pty_.master());
  }
  static void writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(1, bytes.data(), bytes.size());
      if (n <= 0) ::_exit(1);
      bytes.remove_prefix(std::size_t(n));
    }
  }

  zelvane::tests::Pty pty_;
  pid_t child_ = -1;
  std::string seen_;
};

const char* program() {
  const char* chosen = std::getenv("ZELVANE_BENCH_PROGRAM");
  return chosen != nullptr ? chosen : ZELVANE_EXE;
}

// From the confirming key to the picture's last byte, in session: the time, and where the
// bytes written after the key end (0 if the picture did not come).
struct Shown {
  double seconds = 0;
  std::size_t end = 0;
};
Shown timePicture(Session& session, bool kitty, std::size_t before) {
  const auto pressed = Clock::now();
  session.type("\r");
  // Kitty's last chunk says m=0; sixel is one string.
  const std::string_view lastPart = kitty ? "m=0;" : "\x1bP";
  bool shown = session.readUntil(lastPart, before);
  const std::size_t lastAt = shown ? session.seen().find(lastPart, before) : 0;
  shown = shown && session.readUntil("\x1b\\", lastAt);
  const auto last = Clock::now();
  if (!shown) return {};
  return {std::chrono::duration<double>(last - pressed).count(),
          session.seen().find("\x1b\\", lastAt) + 2};
}

void terminalPicture(benchmark::State& state, bool kitty) {
  const std::string answer = kitty ? "\x1b_Gi=31;OK\x1b\\\x1b[?62;c" : "\x1b[?62;4c";
  const std::string_view start = kitty ? "\x1b_G" : "\x1bP";
  constexpr std::string_view kReady = "ready\n";
  double bytes = 0;
  std::vector<double> ratios, replayedMs;
  for (auto _ : state) {
    std::string written;
    {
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
      const Shown shown = timePicture(session, kitty, before);
      if (shown.end == 0) {
        state.SkipWithError("no picture came");
        break;
      }
      state.SetIterationTime(shown.seconds);
      ratios.push_back(shown.seconds);
      written = session.seen().substr(before, shown.end - before);
      bytes = double(shown.end - session.seen().find(start, before));
    }
    Session replay(written, kReady);
    if (!replay.ok() || !replay.readUntil(kReady, 0)) {
      state.SkipWithError("the replay did not start");
      break;
    }
    const std::size_t before = replay.seen().find(kReady) + kReady.size();
    const Shown replayed = timePicture(replay, kitty, before);
    if (replayed.end == 0) {
      state.SkipWithError("the replay did not come whole");
      break;
    }
    ratios.back() /= replayed.seconds;
    replayedMs.push_back(replayed.seconds * 1e3);
  }
  const auto median = [](std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
  };
  state.counters["bytes"] = bytes;
  state.counters["replayed_ms"] = median(replayedMs);
  state.counters["x_replayed"] = median(ratios);
  state.counters["x_replayed_low"] =
      ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
  state.counters["x_replayed_high"] =
      ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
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
