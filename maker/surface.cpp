#include "maker/surface.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace zelvane::maker {
namespace {

// Integer weights adding up to 1000, so the largest result, 255000 for white, fits an int and
// comparisons are exact.
int luminance(std::uint32_t rgb) {
  return 299 * int(rgb >> 16 & 0xFF) + 587 * int(rgb >> 8 & 0xFF) + 114 * int(rgb & 0xFF);
}

std::uint32_t packed(const base::Rgb& c) {
  return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}

base::Rgb unpacked(std::uint32_t rgb) {
  return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
}

// Index of the darkest and the lightest colour of a palette.
std::pair<std::uint32_t, std::uint32_t> extremes(const std::vector<base::Rgb>& palette) {
  std::uint32_t dark = 0, light = 0;
  for (std::uint32_t i = 1; i < palette.size(); ++i) {
    if (luminance(packed(palette[i])) < luminance(packed(palette[dark]))) dark = i;
    if (luminance(packed(palette[i])) > luminance(packed(palette[light]))) light = i;
  }
  return {dark, light};
}

}  // namespace

// Frame fills the high 32 bits and row the low 32, so no two pairs share a start under one seed.
// The first output then becomes the state, which spreads apart the starts of neighbouring rows.
RowRandom::RowRandom(std::uint64_t seed, int frame, int row)
    : state_(seed * 0xD1342543DE82EF95 ^
             (std::uint64_t(std::uint32_t(frame)) << 32 | std::uint32_t(row))) {
  state_ = next();
}

Surface Surface::dots(Dots kind) {
  Surface surface;
  switch (kind) {
    case Dots::BlackWhite:
      surface.palette_ = {{0, 0, 0}, {255, 255, 255}};
      surface.bitsADot_ = 1;
      break;
    case Dots::Grey:
      for (int i = 0; i < 256; ++i)
        surface.palette_.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
      surface.bitsADot_ = 8;
      break;
    case Dots::Colour:
      // Six levels of each primary, and forty greys between the cube's own.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            surface.palette_.push_back(
                {std::uint8_t(51 * r), std::uint8_t(51 * g), std::uint8_t(51 * b)});
      // With the cube's 216 colours these make 256, so each value of a random byte is a valid
      // index.
      for (int i = 0; i < 40; ++i) {
        const auto grey = std::uint8_t(6 + i * 6 + i / 8);
        surface.palette_.push_back({grey, grey, grey});
      }
      surface.bitsADot_ = 8;
      break;
  }
  // Taken as indices, as the rows are: for Colour, black is 0 and white 215, the cube's last
  // entry.
  std::tie(surface.darkest_, surface.lightest_) = extremes(surface.palette_);
  return surface;
}

Surface Surface::texture(Tile tile) {
  Surface surface;
  surface.isTexture_ = true;
  std::vector<std::uint32_t> colours = tile.pixels;
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  if (colours.size() <= 256) {
    for (const std::uint32_t c : colours) surface.palette_.push_back(unpacked(c));
    surface.tileIndices_.reserve(tile.pixels.size());
    for (const std::uint32_t pixel : tile.pixels)
      surface.tileIndices_.push_back(
          std::uint8_t(std::lower_bound(colours.begin(), colours.end(), pixel) - colours.begin()));
    std::tie(surface.darkest_, surface.lightest_) = extremes(surface.palette_);
  } else {
    surface.blends_ = true;
    auto byLuminance = [](std::uint32_t a, std::uint32_t b) { return luminance(a) < luminance(b); };
    surface.darkest_ = *std::min_element(colours.begin(), colours.end(), byLuminance);
    surface.lightest_ = *std::max_element(colours.begin(), colours.end(), byLuminance);
  }
  surface.tile_ = std::move(tile);
  return surface;
}

void Surface::randomDots(RowRandom& random, int oversample, std::span<std::uint8_t> out) const {
  // A dot takes the next bitsADot_ bits: one for black and white, a byte for 256 colours,
  // no bias either way; finer than a picture pixel, its start takes four more.
  const int bitsADot = bitsADot_;
  const std::uint64_t dotMask = (std::uint64_t{1} << bitsADot) - 1;
  std::uint64_t bits = 0;
  int bitsLeft = 0;
  auto take = [&](int count) {
    if (bitsLeft < count) {
      bits = random.next();
      bitsLeft = 64;
    }
    const auto taken = int(bits & ((std::uint64_t{1} << count) - 1));
    bits >>= count;
    bitsLeft -= count;
    return taken;
  };
  if (oversample == 1) {
    for (std::uint8_t& dot : out) dot = std::uint8_t(take(bitsADot) & int(dotMask));
    return;
  }
  // Each dot starts somewhere within its picture pixel: were they all to start on a pixel's
  // edge, a link's fraction of a pixel would show in whole pixels over long stretches, and
  // the depth would come in terraces again.
  const int dots = int(out.size()) / oversample;
  std::uint8_t previous = std::uint8_t(take(bitsADot));
  // A dot is a few bytes: written as one word of eight, the spill overwritten by the next,
  // not as two calls to fill (an eighth of a row's time).
  const int worded = oversample <= 8 ? (int(out.size()) - 8) / oversample : 0;
  // A dot and its start are taken as one, when the word holds both: the bits either way.
  const int pair = bitsADot + 4;
  const std::uint64_t pairMask = (std::uint64_t{1} << pair) - 1;
  for (int k = 0; k < dots; ++k) {
    std::uint8_t dot;
    int start;
    if (bitsLeft >= pair) {
      const std::uint64_t taken = bits & pairMask;
      bits >>= pair;
      bitsLeft -= pair;
      dot = std::uint8_t(taken & dotMask);
      start = int(taken >> bitsADot) * oversample >> 4;
    } else {
      dot = std::uint8_t(take(bitsADot));
      start = take(4) * oversample >> 4;
    }
    std::uint8_t* at = out.data() + std::size_t(k) * std::size_t(oversample);
    if (k < worded) {
      constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
      const std::uint64_t before = (std::uint64_t{1} << 8 * start) - 1;  // start < 8 here
      const std::uint64_t word = (kEveryByte * previous & before) | (kEveryByte * dot & ~before);
      std::memcpy(at, &word, 8);
    } else {
      std::fill(at, at + start, previous);
      std::fill(at + start, at + oversample, dot);
    }
    previous = dot;
  }
}

void Surface::colourRow(const RowLinks& links, int y, int oversample, int pivot,
                        std::span<const std::uint8_t> dots, std::span<std::uint8_t> out) const {
  if (isTexture_) return tiled(links, y, tileIndices_.data(), oversample, pivot, out);
  const std::uint8_t* dot = dots.data();
  spread(links, pivot * oversample, out, [dot](int x) { return dot[x]; });
}

void Surface::colourRow(const RowLinks& links, int y, int oversample, int pivot,
                        std::span<std::uint32_t> out) const {
  tiled(links, y, tile_.pixels.data(), oversample, pivot, out);
}

}  // namespace zelvane::maker
