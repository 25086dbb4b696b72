#pragma once
// What the eyes see of the surface: random dots or a texture, coloured along each row's links.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/image.h"
#include "maker/stereo_row.h"

namespace zelvane::maker {

enum class Dots { BlackWhite, Grey, Colour };

// The random numbers of one row of one frame: the same for a seed on every machine, whichever
// thread makes the row and however the rows are banded (splitmix64 over the row's own start).
class RowRandom {
 public:
  RowRandom(std::uint64_t seed, int frame, int row);
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// A texture made ready for the picture: as wide as the far plane's separation, so that it
// repeats where the far plane lies, and its own height in proportion.
struct Tile {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row
};

class Surface {
 public:
  static Surface dots(Dots kind);
  static Surface texture(Tile tile);

  // Palette indices when the colours fit a palette, else 0xRRGGBB pixels.
  bool paletted() const { return !palette_.empty(); }
  bool isRandom() const { return !isTexture_; }
  const std::vector<platform::Rgb>& palette() const { return palette_; }
  // The darkest and the lightest colour the surface has, for the guide marks: a palette index
  // or a pixel.
  std::uint32_t darkest() const { return darkest_; }
  std::uint32_t lightest() const { return lightest_; }

  // Row y's colours, along links: a free pixel takes a colour of its own, a linked one its
  // left partner's.
  void colourRow(const RowLinks& links, int y, RowRandom& random,
                 std::span<std::uint8_t> out) const;
  void colourRow(const RowLinks& links, int y, std::span<std::uint32_t> out) const;

 private:
  Surface() = default;
  std::size_t tileRowStart(int y) const {
    return std::size_t(y % tile_.height) * std::size_t(tile_.width);
  }
  // Free pixels take the tile's column under them, so the far plane shows the tile repeating.
  template <class Pixel>
  void tiled(const RowLinks& links, const Pixel* tileRow, std::span<Pixel> out) const {
    const int* left = links.left.data();
    Pixel* pixel = out.data();
    const int width = int(out.size());
    for (int x = 0, column = 0; x < width; ++x, column = column + 1 == tile_.width ? 0 : column + 1)
      pixel[x] = left[x] == x ? tileRow[column] : pixel[left[x]];
  }

  bool isTexture_ = false;
  int bitsADot_ = 1;  // random bits a dot, as many as the dots' palette needs exactly
  std::vector<platform::Rgb> palette_;
  Tile tile_;
  std::vector<std::uint8_t> tileIndices_;  // the tile as palette indices, when it has a palette
  std::uint32_t darkest_ = 0;
  std::uint32_t lightest_ = 0;
};

}  // namespace zelvane::maker
