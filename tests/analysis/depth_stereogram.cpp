#include "tests/analysis/depth_stereogram.h"

#include <cmath>
#include <numeric>
#include <random>

namespace zelvane::tests {

std::vector<std::uint32_t> symmetricStereogram(const DepthScene& scene, int colours,
                                               unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> pick(0, std::uint32_t(colours - 1));
  // Spread over the cube so that each colour differs from the others in every channel.
  auto colourOf = [colours](std::uint32_t i) {
    return colours == 2 ? (i ? 0xFFFFFFu : 0u) : (i * 0x9E3779B1u) & 0xFFFFFFu;
  };
  const int w = scene.width;
  std::vector<std::uint32_t> pixels(std::size_t(w) * scene.height);
  std::vector<int> same(w);
  for (int y = 0; y < scene.height; ++y) {
    // same[x] is the pixel to the right that x shares its colour with, or x itself.
    std::iota(same.begin(), same.end(), 0);
    for (int x = 0; x < w; ++x) {
      const int s = int(std::lround(scene.separation(x, y)));
      int left = x - s / 2;
      int right = left + s;
      if (left < 0 || right >= w) continue;
      for (int l = same[left]; l != left && l != right; l = same[left]) {
        if (l < right) {
          left = l;
        } else {
          same[left] = right;
          left = right;
          right = l;
        }
      }
      same[left] = right;
    }
    std::uint32_t* row = pixels.data() + std::size_t(y) * w;
    for (int x = w - 1; x >= 0; --x) row[x] = same[x] == x ? colourOf(pick(random)) : row[same[x]];
  }
  return pixels;
}

}  // namespace zelvane::tests
