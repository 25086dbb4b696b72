/*
 * Turns the display model into 32-bit pixels for a front end to show. FrameMaker::make takes
 * colour numbers from the open picture, or from a rendering of the text screen when there is none,
 * and expandColours maps them through the matching palette. A revealed picture comes from a second
 * buffer, kept between calls.
 */
#include "frontends/pixels/frame.h"

#include <algorithm>
#include <array>

#include "analysis/reveal_overlay.h"
#include "frontends/pixels/text_render.h"

namespace zelvane::frontends::pixels {

void expandColours(std::span<const std::uint8_t> indexed, std::span<const base::Rgb> palette,
                   PixelOrder order, std::span<std::uint32_t> out) {
  std::array<std::uint32_t, 256> table;
  // Colour numbers past the palette's end come out opaque black, and 256 entries cover every byte
  // value, so the lookup needs no range check.
  table.fill(0xFF000000u);
  for (std::size_t i = 0; i < palette.size() && i < table.size(); ++i) {
    const base::Rgb& c = palette[i];
    // Red 0x12, green 0x34, blue 0x56 gives 0xFF123456 for Argb and 0xFF563412 otherwise, which
    // little-endian memory holds as the bytes R, G, B, A.
    const std::uint32_t first = order == PixelOrder::Argb ? c.r : c.b;
    const std::uint32_t last = order == PixelOrder::Argb ? c.b : c.r;
    table[i] = 0xFF000000u | first << 16 | std::uint32_t(c.g) << 8 | last;
  }
  const std::size_t count = std::min(indexed.size(), out.size());
  for (std::size_t i = 0; i < count; ++i) out[i] = table[indexed[i]];
}

Frame FrameMaker::make(bool cursorLit, bool revealed) {
  const pc::GraphicsState& graphics = pc::display().graphics;
  Frame frame;
  frame.picture = graphics.open && graphics.width > 0 && graphics.height > 0;
  std::span<const std::uint8_t> indexed;
  std::span<const base::Rgb> palette;
  if (frame.picture) {
    frame.width = graphics.width;
    frame.height = graphics.height;
    indexed = graphics.colourNumbers();
    palette = pc::modePalette(graphics.adapter);
  } else {
    frame.width = kTextPixelWidth;
    frame.height = kTextPixelHeight;
    textPixels_.resize(std::size_t(kTextPixelWidth) * kTextPixelHeight);
    renderTextScreen(pc::display().text, cursorLit, textPixels_);
    indexed = textPixels_;
    palette = pc::textPalette();
  }
  pixels_.resize(std::size_t(frame.width) * std::size_t(frame.height));
  expandColours(indexed, palette, order_, pixels_);
  frame.pixels = pixels_;
  if (frame.picture && revealed) {
    // The overlay is drawn again only when the picture's pixels or their count have changed. It
    // goes onto a copy, so pixels_ stays plain.
    if (revealedFrom_ != graphics.pixels || revealed_.size() != pixels_.size()) {
      revealedFrom_ = graphics.pixels;
      revealed_ = pixels_;
      // The overlay dims and whitens channels alike, and alpha is the top byte in both orders.
      analysis::drawRevealOver(revealed_, frame.width, frame.height);
    }
    frame.pixels = revealed_;
  }
  return frame;
}

}  // namespace zelvane::frontends::pixels
