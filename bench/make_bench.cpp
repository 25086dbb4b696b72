// zelvane-make's engine in process at 7680 x 4320, from a small depth map (reading costs
// little): the compression levels each band could take, size against time, and the threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

#include "maker/geometry.h"
#include "maker/picture.h"

namespace {

using namespace zelvane;

// A dome, a raised box and a ring, white near, at 1920 x 1080: the scene of
// bench/make_processes.sh.
const std::vector<std::uint16_t>& scene() {
  static const std::vector<std::uint16_t> levels = [] {
    const int w = 1920, h = 1080;
    std::vector<std::uint16_t> out(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = x - w / 2.0, dy = y - h / 2.0;
        const double r = std::sqrt(dx * dx + dy * dy) / std::sqrt(w * w / 4.0 + h * h / 4.0);
        double level = 0.55 * std::max(0.0, 1 - r);
        if (x >= w / 10 && x <= w * 3 / 10 && y >= h / 6 && y <= h * 5 / 6) level = 0.8;
        const double ring = std::hypot(x - w * 3 / 4.0, dy);
        if (std::abs(ring - h / 4.0) < h / 80.0) level = 1;
        out[std::size_t(y) * w + x] = std::uint16_t(std::lround(level * 65535));
      }
    return out;
  }();
  return levels;
}

maker::Surface surfaceOf(int kind) {
  if (kind == 0) return maker::Surface::dots(maker::Dots::BlackWhite);
  if (kind == 1) return maker::Surface::dots(maker::Dots::Grey);
  // A smooth texture of many colours, as a photograph is.
  maker::Tile tile;
  tile.width = maker::Geometry(maker::Viewing{}).farSeparation();
  tile.height = 160;
  for (int y = 0; y < tile.height; ++y)
    for (int x = 0; x < tile.width; ++x) {
      const auto channel = [&](double phase) {
        return std::uint32_t(127.5 + 127.5 * std::sin(x * 0.11 + y * 0.07 + phase) *
                                         std::cos(y * 0.05 - x * 0.03));
      };
      tile.pixels.push_back(channel(0) << 16 | channel(2) << 8 | channel(4));
    }
  return maker::Surface::texture(std::move(tile));
}

const char* kSurfaceNames[] = {"black and white", "grey dots", "texture"};

// One picture, written to memory and counted.
void makeAt(benchmark::State& state, int kind, int level, int threads) {
  const maker::Surface surface = surfaceOf(kind);
  maker::PictureRequest request;
  request.width = 7680;
  request.height = 4320;
  request.seed = 1;
  request.threads = threads;
  request.compressionLevel = level;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    files::png::PngStreamWriter writer([&](std::span<const std::uint8_t> part) {
      bytes += part.size();
      return base::Status();
    });
    const base::Status made = maker::makePicture(
        request, surface,
        [](int) -> base::Result<std::unique_ptr<maker::DepthRows>> {
          return std::unique_ptr<maker::DepthRows>(
              std::make_unique<maker::HeldDepth>(1920, 1080, scene()));
        },
        writer);
    if (!made) state.SkipWithError(made.error().c_str());
  }
  state.counters["MB"] = double(bytes) / 1e6;
  state.SetLabel(kSurfaceNames[kind]);
}

// Level against the file's size, on one thread (the work) and on every core (0: the time).
void makeAtLevel(benchmark::State& state) {
  makeAt(state, int(state.range(0)), int(state.range(1)), int(state.range(2)));
}
BENCHMARK(makeAtLevel)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4, 6, 9}, {1, 0}})
    ->ArgNames({"surface", "level", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The surface's own level on 1, 2, 4, 8 threads and one a core (0).
void makeOnThreads(benchmark::State& state) {
  makeAt(state, int(state.range(0)), -1, int(state.range(1)));
}
BENCHMARK(makeOnThreads)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8, 0}})
    ->ArgNames({"surface", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
