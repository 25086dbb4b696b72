#pragma once
// Stereograms of a known separation at every pixel, made here by the symmetric rule so that a
// reader is judged against the truth and not against another maker's code.
#include <cstdint>
#include <functional>
#include <vector>

namespace zelvane::tests {

struct DepthScene {
  int width = 0;
  int height = 0;
  // The separation of the pair centred on each pixel, in pixels; fractions round.
  std::function<double(int x, int y)> separation;
};

// Each pixel x of a row the midpoint of a pair of pixels separation(x, y) apart that share a
// colour (Thimbleby, Inglis and Witten's linking: a pixel keeps one partner on each side);
// free pixels take one of `colours` random colours, 0xRRGGBB.
std::vector<std::uint32_t> symmetricStereogram(const DepthScene& scene, int colours, unsigned seed);

}  // namespace zelvane::tests
