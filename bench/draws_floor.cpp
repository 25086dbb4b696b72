/*
 * Rebuilds the dot picture as plain writes to a byte array, one byte a pixel, so its cost and
 * result can be set against the program's. A scene is first copied out of the program's global
 * records; the field and letter loops then read only that copy. One generator state is passed from
 * the field through each letter in turn, so a draw added, dropped or reordered changes the pixels
 * that follow.
 */
#include "bench/draws_floor.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "pc/display.h"

namespace zelvane::bench {

namespace {

constexpr int kStrips = 6;
constexpr int kBand = 14;

// rand() of the C standard's example, 0 to 32767.
inline int draw(std::uint32_t& state) {
  // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on.
  state = state * 1103515245u + 12345u;
  return int((state >> 16) & 0x7FFF);
}

}  // namespace

FloorScene sceneOfProgram(std::uint32_t seed) {
  FloorScene scene;
  scene.width = screenMetrics.maxX + 1;
  scene.height = screenMetrics.maxY + 1;
  scene.maxColour = std::uint8_t(screenMetrics.maxColour);
  scene.period = int(stereoLayout.period);
  scene.dots = int(screenMetrics.maxY * double(stereoLayout.period) / 1.9);
  scene.seed = seed;
  scene.crossEyed = viewingChoice.crossEyed;
  for (int k = 0; k < 3; ++k) {
    scene.blank[k] = letterChoice.slots[k] == ' ';
    // Copied by value, since embedLetter uses up the program's bitmap: take the scene before
    // embedding.
    scene.letters[k] = glyphBitmaps[k];
    scene.anchorX[k] = stereoLayout.anchorX[k];
    scene.anchorY[k] = stereoLayout.anchorY[k];
  }
  return scene;
}

std::uint32_t floorField(const FloorScene& scene, std::uint8_t* pixels) {
  std::uint32_t state = scene.seed;
  const int p = scene.period;
  const int rows = scene.height - 2 * kBand;
  for (int dot = 0; dot < scene.dots; ++dot) {
    // Scales 0 to 32767 down to 0 to p - 1. The column is drawn before the row, and that order
    // fixes the picture.
    const int e = draw(state) * p >> 15;
    const int row = (draw(state) * rows >> 15) + kBand;
    std::uint8_t* line = pixels + std::size_t(row) * std::size_t(scene.width) + e;
    for (int strip = 0; strip < kStrips; ++strip) line[strip * p] = scene.maxColour;
  }
  return state;
}

std::uint32_t floorLetter(const FloorScene& scene, int slot, std::uint32_t state,
                          std::uint8_t* pixels) {
  if (scene.blank[slot]) return state;
  const int p = scene.period;
  const auto width = unsigned(scene.width);
  const int ax = scene.anchorX[slot];
  const int fieldEnd = kStrips * p;
  for (int i = 0; i < kGlyphRows; ++i) {
    const int y = scene.anchorY[slot] + i;
    const bool onScreen = unsigned(y) < unsigned(scene.height);
    // A row off the screen still takes its draws, to keep the generator in step, but touches no
    // pixel.
    std::uint8_t* line = pixels + (onScreen ? std::size_t(y) * width : 0);
    for (int n = kGlyphRowBytes - 1; n >= 1; --n) {
      unsigned bits = scene.letters[slot].rows[i][n];
      // The lowest bit is the rightmost pixel: byte 1 covers ax + 7 down to ax. Clear bits take no
      // draw.
      for (int c = ax + 8 * n - 1; bits != 0; --c, bits >>= 1) {
        if ((bits & 1) == 0) continue;
        const int fresh = (draw(state) >> 14) * scene.maxColour;
        if (!onScreen) continue;
        // Sampled before the strip loop, whose writes may change this pixel.
        const int column = scene.crossEyed ? c + 10 + p : c % p;
        std::uint8_t sampled;
        if (scene.crossEyed && column >= fieldEnd)
          sampled = std::uint8_t(fresh);
        else
          sampled = unsigned(column) < width ? line[column] : 0;
        for (int strip = 0, l = c; strip < kStrips; ++strip, l -= p) {
          // A negative column turns huge as unsigned and is skipped; at l = -3 only column 2 is
          // written.
          if (unsigned(l) < width) line[l] = std::uint8_t(fresh);
          if (unsigned(l + 5) < width) line[l + 5] = sampled;
        }
      }
    }
  }
  return state;
}

void floorPicture(const FloorScene& scene, std::vector<std::uint8_t>& pixels) {
  const std::size_t width = std::size_t(scene.width);
  pixels.assign(width * std::size_t(scene.height), 0);
  std::uint32_t state = floorField(scene, pixels.data());
  for (int slot = 2; slot >= 0; --slot) state = floorLetter(scene, slot, state, pixels.data());
  std::memset(pixels.data() + (std::size_t(scene.height) - kBand) * width, 0, kBand * width);
}

bool sameDotRows(const std::vector<std::uint8_t>& pixels) {
  const pc::GraphicsState& g = pc::display().graphics;
  const std::span<const std::uint8_t> program = g.colourNumbers();
  const auto from = std::ptrdiff_t(kBand) * g.width;
  const auto to = std::ptrdiff_t(g.height - kBand) * g.width;
  // The size test comes first, so the comparison cannot run past pixels.
  return pixels.size() == program.size() &&
         std::equal(program.begin() + from, program.begin() + to, pixels.begin() + from);
}

}  // namespace zelvane::bench
