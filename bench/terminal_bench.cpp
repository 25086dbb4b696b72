// The real zelvane on a pty, the benchmark playing a terminal that answers the picture probe
// as kitty or as a sixel terminal: the time from the key that confirms the letters to the
// picture's last byte, and the picture's bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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

namespace {

using Clock = std::chrono::steady_clock;

class Session {
 public:
  explicit Session(const char* program) {
    winsize size{25, 80, 0, 0};
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
      ::close(master_);
      // Beside the binary, where its letters are.
      const std::string folder = std::filesystem::path(program).parent_path().string();
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      ::execl(program, program, "--frontend", "terminal", nullptr);
      ::_exit(127);
    }
    ::close(slave);
  }
  ~Session() {
    if (child_ > 0) {
      ::kill(child_, SIGTERM);
      // The restore bytes must go somewhere for the child to finish writing them.
      drain(50);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ok() const { return master_ >= 0 && child_ > 0; }
  void type(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) failed_ = true;
  }
  // Reads until marker has come, keeping what came in seen_; false after timeoutMs.
  bool readUntil(std::string_view marker, std::size_t from, int timeoutMs = 5000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (seen_.find(marker, from) == std::string::npos) {
      const int left = int(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (left <= 0 || !readOnce(left)) return false;
    }
    return true;
  }
  // Reads until nothing has come for quietMs.
  void drain(int quietMs) {
    while (readOnce(quietMs)) {
    }
  }
  const std::string& seen() const { return seen_; }
  bool failed() const { return failed_; }

 private:
  bool readOnce(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen_.append(buffer, std::size_t(n));
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  std::string seen_;
  bool failed_ = false;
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
    if (!shown || session.failed()) {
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
