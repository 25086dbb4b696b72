// The page's Make panel: zelvane-make's rows, made in the page's own WebAssembly. The page
// hands over the depth map's levels and takes the picture a row at a time, so that memory
// follows the width here as well.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "maker/row_maker.h"

// make.js keeps its side on Module.makePanel: the depth map's levels (0 black to 65535 white,
// as zelvane-make reads a map), and where each made row goes.
EM_JS(void, panelDepth, (std::uint16_t * out, int size),
      { HEAPU16.set(Module.makePanel.depth.subarray(0, size), out >> 1); });
// Each row as the canvas shows it (RGBA) and as the PNG stores it: palette indices, or none
// (null) where the surface is not paletted and the RGBA is all.
EM_JS(void, panelRow, (int y, const std::uint8_t* rgba, const std::uint8_t* indices, int width), {
  Module.makePanel.row(y, new Uint8ClampedArray(HEAPU8.buffer, rgba, width * 4),
                       indices ? HEAPU8.subarray(indices, indices + width) : null);
});
// Before the rows: the palette (RGB triples, or none), and what zelvane-make's notes say of the
// picture besides its options.
EM_JS(void, panelPicture,
      (const std::uint8_t* palette, int colours, int farSeparation, int nearSeparation,
       const char* version),
      {
        Module.makePanel.picture({
          palette : palette ? HEAPU8.slice(palette, palette + 3 * colours) : null,
          far : farSeparation,
          near : nearSeparation,
          version : UTF8ToString(version),
        });
      });

constexpr long kMostDepthPixels = 6'000'000;

// Makes the picture; 0 when its far plane's separation does not fit in its width, or the depth
// map is too large. dots: 0
// black and white, 1 grey, 2 colour, as zelvane-make's --dots.
extern "C" EMSCRIPTEN_KEEPALIVE int zelvane_make_picture(int width, int height, int depthWidth,
                                                         int depthHeight, int dots, int crossEyed,
                                                         int marks, unsigned seed) {
  namespace maker = zelvane::maker;
  // The page's memory is fixed, and the program's too: a depth map past kMostDepthPixels
  // would leave no room.
  if (depthWidth < 1 || depthHeight < 1 || long(depthWidth) * depthHeight > kMostDepthPixels)
    return 0;
  maker::RowSettings settings;
  settings.width = width;
  settings.height = height;
  settings.viewing.crossEyed = crossEyed != 0;
  settings.marks = marks != 0;
  settings.seed = seed;
  if (!maker::checkPictureGeometry(width, height, settings.viewing)) return 0;
  const maker::Surface surface = maker::Surface::dots(dots == 2   ? maker::Dots::Colour
                                                      : dots == 1 ? maker::Dots::Grey
                                                                  : maker::Dots::BlackWhite);
  std::vector<std::uint16_t> depth(std::size_t(depthWidth) * std::size_t(depthHeight));
  panelDepth(depth.data(), int(depth.size()));

  std::vector<std::uint8_t> palette;
  for (const zelvane::base::Rgb& c : surface.palette())
    palette.insert(palette.end(), {c.r, c.g, c.b});
  const maker::Geometry geometry(settings.viewing);
  panelPicture(surface.paletted() ? palette.data() : nullptr, int(surface.palette().size()),
               geometry.farSeparation(), geometry.nearSeparation(), ZELVANE_VERSION);

  maker::RowMaker rows(settings, surface);
  rows.setSource(depthWidth, depthHeight);
  maker::RowShop shop;
  std::vector<std::uint16_t> low(static_cast<std::size_t>(depthWidth));
  std::vector<std::uint16_t> high(static_cast<std::size_t>(depthWidth));
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    const maker::Sample& s = rows.rows()[std::size_t(y)];
    for (int x = 0; x < depthWidth; ++x) {
      low[std::size_t(x)] = depth[std::size_t(s.low) * depthWidth + x];
      high[std::size_t(x)] = depth[std::size_t(s.high) * depthWidth + x];
    }
    rows.makeRow(0, y, low.data(), high.data(), s.weight, shop);
    for (int x = 0; x < width; ++x) {
      std::uint32_t colour = 0;
      if (surface.paletted()) {
        const zelvane::base::Rgb& entry = surface.palette()[shop.indices[std::size_t(x)]];
        colour = std::uint32_t(entry.r) << 16 | std::uint32_t(entry.g) << 8 | entry.b;
      } else {
        colour = shop.pixels[std::size_t(x)];
      }
      std::uint8_t* out = rgba.data() + std::size_t(x) * 4;
      out[0] = std::uint8_t(colour >> 16);
      out[1] = std::uint8_t(colour >> 8);
      out[2] = std::uint8_t(colour);
      out[3] = 255;
    }
    panelRow(y, rgba.data(), surface.paletted() ? shop.indices.data() : nullptr, width);
  }
  return 1;
}
