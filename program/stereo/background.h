#pragma once
#include <cstdint>

#include "pc/clib.h"

namespace zelvane {

// Rows at the top (the guide marks) and at the bottom (the messages) that hold no dots.
inline constexpr std::int16_t kBandRows = 14;

// Seeds the generator, writes "... Working ...", draws the guide marks and the six-strip dot
// field, and fills in stereoLayout. Needs an open mode and screenMetrics.
void drawBackground();
// Seeds the generator with the low 16 bits of the calendar time.
void seedFromClock();
// 0 to n - 1 (0 for n = 0), the generator's value scaled, not reduced: small values stay small.
// Inline: the dot field and the letters draw one for every pixel they set.
inline std::int16_t randomBelow(std::int16_t n) {
  const std::int32_t r = rand();
  return static_cast<std::int16_t>(r * n / 32768);
}
// The same for n not negative, drawn from a loop's generator: r * n is not negative either,
// and the division a shift.
template <typename Draws>
std::int16_t randomBelow(std::int16_t n, Draws& draws) {
  return static_cast<std::int16_t>(std::uint32_t(draws.next()) * std::uint16_t(n) >> 15);
}

}  // namespace zelvane
