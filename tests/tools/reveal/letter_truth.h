#pragma once
// Where the program hides each letter, for judging what the reveal finds against the truth.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace zelvane::tests {

inline const std::string kGlyphFile = ZELVANE_GLYPH_FILE;

struct Screen {
  const char* adapter;
  int width, height;
  int period;
  int anchorX[3];
  int anchorY[3];
};

// Where the program puts each slot's 176 x 174 letter box.
inline const Screen kVga = {"vga", 640, 480, 106, {-15, 174, 363}, {72, 162, 245}};
inline const Screen kEga = {"ega", 640, 350, 106, {-15, 174, 363}, {72, 97, 115}};
inline const Screen kEgaMono = {"egamono", 640, 350, 106, {-15, 174, 363}, {72, 97, 115}};
inline const Screen kCga = {"cga", 640, 200, 106, {-15, 174, 363}, {72, 22, -35}};
inline const Screen kHerc = {"herc", 720, 348, 119, {18, 207, 396}, {72, 96, 113}};

class Bitmaps {
 public:
  Bitmaps() : bytes_(readBytes(kGlyphFile)) {}
  // Bit for box column j (0 to 175) of row i of the letter's record.
  bool lit(char letter, int i, int j) const {
    const std::size_t record = std::size_t(letter - 'A') * 4002;
    const int byte = 1 + j / 8;
    return (bytes_.at(record + std::size_t(i) * 23 + byte) >> (7 - j % 8)) & 1;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Per pixel: lies on a letter's pixels shifted five columns right.
inline std::vector<bool> nearerRegion(const Screen& screen, const std::string& letters) {
  static const Bitmaps bitmaps;
  std::vector<bool> nearer(std::size_t(screen.width) * screen.height);
  for (int slot = 0; slot < 3; ++slot) {
    if (letters[slot] == ' ') continue;
    for (int i = 0; i < 174; ++i)
      for (int j = 0; j < 176; ++j) {
        const int x = screen.anchorX[slot] + j + 5;
        const int y = screen.anchorY[slot] + i;
        if (x < 0 || x >= screen.width || y < 0 || y >= screen.height) continue;
        if (bitmaps.lit(letters[slot], i, j)) nearer[std::size_t(y) * screen.width + x] = true;
      }
  }
  return nearer;
}

}  // namespace zelvane::tests
