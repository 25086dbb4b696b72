#pragma once
// Rows or other items shared out to threads in contiguous bands, for the reading of large
// pictures on every core.
#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace zelvane::analysis {

// Runs work(first, end, band) over [0, count) in bands, one a thread: as many threads as the
// machine has cores, at most eight, and fewer where each would get under `fewest` items.
// Returns how many bands there were; band numbers run from 0 to that less one.
template <typename Work>
int inBands(int count, Work work, int fewest = 16) {
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  const int threads = std::clamp(std::min(cores, count / std::max(fewest, 1)), 1, 8);
  std::vector<std::thread> running;
  int band = 1;
  try {
    for (; band < threads; ++band)
      running.emplace_back(work, count * band / threads, count * (band + 1) / threads, band);
  } catch (const std::system_error&) {
    // No thread to be had (a process held to little memory): the caller's thread does the rest.
  }
  work(0, count / threads, 0);
  for (int rest = band; rest < threads; ++rest)
    work(count * rest / threads, count * (rest + 1) / threads, rest);
  for (std::thread& thread : running) thread.join();
  return threads;
}

// The most bands inBands makes.
inline constexpr int kMostBands = 8;

}  // namespace zelvane::analysis
