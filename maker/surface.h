#pragma once
// What the eyes see of the surface: random dots or a texture, coloured along each row's links.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/image.h"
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

// A texture made ready for the picture: as wide as the far plane's separation in the finer
// pixels rows are made in, so that it repeats where the far plane lies, and its own height in
// proportion in picture rows.
struct Tile {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row
  double scale = 1;                   // picture pixels a pixel of the texture
};

class Surface {
 public:
  static Surface dots(Dots kind);
  static Surface texture(Tile tile);

  // Palette indices when the colours fit a palette, else 0xRRGGBB pixels.
  bool paletted() const { return !palette_.empty(); }
  bool isRandom() const { return !isTexture_; }
  const std::vector<base::Rgb>& palette() const { return palette_; }
  // The darkest and the lightest colour the surface has, for the guide marks: a palette index
  // or a pixel.
  std::uint32_t darkest() const { return darkest_; }
  std::uint32_t lightest() const { return lightest_; }

  // Whether a picture pixel takes the mean of its finer pixels: a texture of more colours than
  // a palette holds. Dots stay crisp, and so do a palette's few colours: a picture pixel takes
  // the colour at its middle, and a link's fraction of a pixel shows in how many pixels of a
  // stretch are linked one way or the other.
  bool blends() const { return blends_; }

  // A row's random dots at oversample pixels a picture pixel, each about a picture pixel wide.
  void randomDots(RowRandom& random, int oversample, std::span<std::uint8_t> out) const;

  // Row y's colours along its links at `oversample` pixels a picture pixel, spreading out both
  // ways from the free stretch that starts at pivot (a picture pixel): there the surface is
  // seen as it is, and what the links distort is shared between the sides. A free pixel takes
  // the dot (dots: one a pixel) or the tile's colour under it, a linked one its partner's nearer
  // the pivot.
  void colourRow(const RowLinks& links, int y, int oversample, int pivot,
                 std::span<const std::uint8_t> dots, std::span<std::uint8_t> out) const;
  void colourRow(const RowLinks& links, int y, int oversample, int pivot,
                 std::span<std::uint32_t> out) const;

 private:
  Surface() = default;
  std::size_t tileRowStart(int y) const {
    return std::size_t(y % tile_.height) * std::size_t(tile_.width);
  }
  // closeGaps: a lone pixel no link reaches between two linked ones, where the surface slopes
  // away faster than the pixels can follow, repeats its neighbour nearer the pivot instead of
  // taking a colour of its own: in a texture that would be a speck of another place's colour.
  template <bool closeGaps = false, class Pixel, class Free>
  static void spread(const RowLinks& links, int pivot, std::span<Pixel> out, Free free) {
    const int* left = links.left.data();
    const int* right = links.right.data();
    Pixel* pixel = out.data();
    const int width = int(out.size());
    pivot = std::clamp(pivot, 0, width);
    // Rightwards a pixel follows its left partner once that is coloured; leftwards every
    // partner to the right is.
    for (int x = pivot; x < width; ++x) {
      if (left[x] != x)
        pixel[x] = left[x] >= pivot ? pixel[left[x]] : free(x);
      else if (closeGaps && x > pivot && x + 1 < width && left[x - 1] != x - 1 &&
               left[x + 1] != x + 1)
        pixel[x] = pixel[x - 1];
      else
        pixel[x] = free(x);
    }
    for (int x = pivot - 1; x >= 0; --x) {
      if (right[x] != x)
        pixel[x] = pixel[right[x]];
      else if (closeGaps && x > 0 && x + 1 < pivot && right[x - 1] != x - 1 &&
               right[x + 1] != x + 1)
        pixel[x] = pixel[x + 1];
      else
        pixel[x] = free(x);
    }
  }
  // The tile's columns from the pivot on. Each band of rows a tile high starts its columns
  // elsewhere, by the golden ratio of the width, so that the repeat down the picture does not
  // line up into a grid.
  template <class Pixel>
  void tiled(const RowLinks& links, int y, const Pixel* tile, int oversample, int pivot,
             std::span<Pixel> out) const {
    const int width = tile_.width;
    const Pixel* tileRow = tile + tileRowStart(y);
    const int shift = int(std::int64_t(y / tile_.height) * (width * 618 / 1000) % width);
    const int fromPivot = (width - pivot * oversample % width + shift) % width;
    spread<true>(links, pivot * oversample, out,
                 [&](int x) { return tileRow[(x + fromPivot) % width]; });
  }

  bool isTexture_ = false;
  bool blends_ = false;
  int bitsADot_ = 1;  // random bits a dot, as many as the dots' palette needs exactly
  std::vector<base::Rgb> palette_;
  Tile tile_;
  std::vector<std::uint8_t> tileIndices_;  // the tile as palette indices, when it has a palette
  std::uint32_t darkest_ = 0;
  std::uint32_t lightest_ = 0;
};

}  // namespace zelvane::maker
