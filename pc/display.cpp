/*
 * Holds the one display model and the colour tables that turn its colour numbers into RGB. The
 * palette functions return views of constant tables with static lifetime, while framebufferImage
 * copies pixels and palette, so its image stays as it was when drawing goes on.
 */
#include "pc/display.h"

namespace zelvane::pc {

namespace {

constexpr base::Rgb kPcColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
constexpr base::Rgb kTwoColours[2] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}};
// Black, video, blinking video, intense video.
constexpr base::Rgb kMonochrome[4] = {
    {0x00, 0x00, 0x00}, {0xAA, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}};

}  // namespace

Display detail::theDisplay;

// Rows count from 1 to kRows; at() checks no range, so the caller must.
std::string TextScreen::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += char(at(column, row).code);
  return text;
}

std::span<const base::Rgb, 16> textPalette() {
  return std::span<const base::Rgb, 16>(kPcColours);
}

std::span<const base::Rgb> modePalette(Adapter adapter) {
  switch (adapter) {
    case Adapter::CGA:
    case Adapter::MCGA:
    case Adapter::Hercules:
      return kTwoColours;
    case Adapter::EGAMono:
      return kMonochrome;
    case Adapter::EGA64:
    case Adapter::EGA:
    case Adapter::VGA:
      return kPcColours;
    case Adapter::None:
    case Adapter::PC3270:
      break;
  }
  // None and PC3270 have no colour table, so their palette is empty.
  return {};
}

base::IndexedImage framebufferImage() {
  const GraphicsState& g = display().graphics;
  base::IndexedImage image;
  // closegraph leaves width and height standing: only the open flag tells whether there is a
  // picture.
  if (!g.open) return image;
  image.width = g.width;
  image.height = g.height;
  const std::span<const std::uint8_t> colours = g.colourNumbers();
  image.pixels.assign(colours.begin(), colours.end());
  auto palette = modePalette(g.adapter);
  image.palette.assign(palette.begin(), palette.end());
  return image;
}

}  // namespace zelvane::pc
