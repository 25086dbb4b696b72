// zelvane-render as a user runs it: a whole process, from start to the PNG written.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Times each run from just before the fork until wait4 returns, so process start, drawing and
// writing the PNG all count. Every run writes to the same output path in one temporary folder,
// which is removed at the end, also after a failed run.
void renderProcess(benchmark::State& state) {
  char folder[] = "/tmp/zelvane-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const std::string output = std::string(folder) + "/bench.png";
  // Built before the fork; output must outlive the loop because argv holds its pointer. The null
  // ends the list for execv.
  const char* argv[] = {ZELVANE_RENDER_EXE, "--glyphs", ZELVANE_GLYPH_FILE,
                        "--seed",           "4711",     "-o",
                        output.c_str(),     "MWB",      nullptr};
  long peakKilobytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      ::execv(argv[0], const_cast<char* const*>(argv));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // A failed exec arrives here as exit status 127.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("zelvane-render failed");
      break;
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // wait4 reports this child alone; the largest run is kept. Linux gives kilobytes, so 20480 is
    // shown as 20.
    peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
  }
  state.counters["peak_rss_MB"] = double(peakKilobytes) / 1024.0;
  state.SetLabel("MWB, 640x480, seed 4711");
  std::filesystem::remove_all(folder);
}
// Manual time makes the benchmark use the span set in the loop.
BENCHMARK(renderProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
