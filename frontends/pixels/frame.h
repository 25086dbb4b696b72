#pragma once
// The frame a pixel front end shows: the open mode's picture, or the text screen drawn with
// its font, as 32-bit pixels in the order the device takes them. The window and the page
// both make theirs here, so they show the same pixels.
#include <cstdint>
#include <span>
#include <vector>

#include "pc/display.h"

namespace zelvane::frontends::pixels {

// How a device lays out a pixel's four bytes.
enum class PixelOrder {
  Argb,  // 0xAARRGGBB words, as SDL's ARGB8888
  Rgba,  // the bytes R, G, B, A in memory, as a canvas's ImageData (wasm is little-endian)
};

// Expands colour numbers through the palette; numbers beyond it show black.
void expandColours(std::span<const std::uint8_t> indexed, std::span<const base::Rgb> palette,
                   PixelOrder order, std::span<std::uint32_t> out);

struct Frame {
  int width = 0;
  int height = 0;
  bool picture = false;                   // the open mode's picture, else the text screen
  std::span<const std::uint32_t> pixels;  // width x height, row after row; valid until the next
};

// Makes frames of the display model as it stands. What a picture hides is found once a
// picture and kept while Scroll Lock shows it, since finding it takes a good part of a frame.
class FrameMaker {
 public:
  explicit FrameMaker(PixelOrder order) : order_(order) {}

  // The text screen shows the cursor when cursorLit (the blink phase) and the screen shows
  // it; a picture shows what it hides over it when revealed.
  Frame make(bool cursorLit, bool revealed);

 private:
  PixelOrder order_;
  std::vector<std::uint8_t> textPixels_;
  std::vector<std::uint32_t> pixels_;
  std::vector<pc::Pixel> revealedFrom_;  // the picture revealed_ was made of
  std::vector<std::uint32_t> revealed_;
};

}  // namespace zelvane::frontends::pixels
