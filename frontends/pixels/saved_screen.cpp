/*
 * Builds the image to save from one of two sources: an open graphics mode with a non-zero size
 * gives its framebuffer, anything else the text screen drawn afresh. Either way the result is
 * colour numbers with a palette, PNG options and a name stem; nothing is written to disk here. A
 * reveal comes last, expanding the numbers to 32-bit colours, drawing over them and numbering the
 * result again.
 */
#include "frontends/pixels/saved_screen.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/reveal_overlay.h"
#include "files/png/picture_png.h"
#include "files/png/screen_file.h"
#include "frontends/pixels/frame.h"
#include "frontends/pixels/text_render.h"
#include "pc/adapter_names.h"
#include "pc/display.h"
#include "pc/front_end.h"
#include "pc/library_hooks.h"

namespace zelvane::frontends::pixels {

namespace {

// The overlay works on 0xAARRGGBB; its few colours (each of the picture's dimmed, and white)
// become the image's palette again, in the order they first appear.
void drawRevealInto(base::IndexedImage& image) {
  std::vector<std::uint32_t> argb(image.pixels.size());
  expandColours(image.pixels, image.palette, PixelOrder::Argb, argb);
  analysis::drawRevealOver(argb, image.width, image.height);
  std::vector<std::uint32_t> colours;
  // Cleared only now, since expandColours needed the old palette; argb no longer depends on it.
  image.palette.clear();
  // Pixels coloured A, B, A become 0, 1, 0 with a two-entry palette.
  for (std::size_t i = 0; i < argb.size(); ++i) {
    auto found = std::find(colours.begin(), colours.end(), argb[i]);
    if (found == colours.end()) {
      colours.push_back(argb[i]);
      image.palette.push_back(
          {std::uint8_t(argb[i] >> 16), std::uint8_t(argb[i] >> 8), std::uint8_t(argb[i])});
      // push_back may have moved the colours, leaving found dangling, so it is taken again.
      found = colours.end() - 1;
    }
    // Fits a byte only while the overlay leaves at most 256 distinct colours.
    image.pixels[i] = std::uint8_t(found - colours.begin());
  }
}

}  // namespace

SavedScreen screenToSave(bool revealed) {
  const pc::GraphicsState& graphics = pc::display().graphics;
  SavedScreen saved;
  if (graphics.open && graphics.width > 0 && graphics.height > 0) {
    // The framebuffer, written as zelvane-render writes the picture of that seed.
    saved.image = pc::framebufferImage();
    saved.options = files::png::picturePngOptions(
        saved.image.width, saved.image.height,
        {pc::lastSeed(), pc::pictureLetters(), std::string(pc::adapterName(graphics.adapter)), 1,
         pc::pictureCrossEyed()});
    saved.stem = files::png::pictureFileStem(pc::lastSeed(), pc::pictureLetters(), pc::titleNote());
    if (revealed) {
      drawRevealInto(saved.image);
      saved.stem += "-revealed";
    }
    return saved;
  }
  saved.image.width = kTextPixelWidth;
  saved.image.height = kTextPixelHeight;
  // Sized first: renderTextScreen draws nothing into a span shorter than 640 x 400.
  saved.image.pixels.resize(std::size_t(kTextPixelWidth) * kTextPixelHeight);
  renderTextScreen(pc::display().text, false, saved.image.pixels);
  const auto palette = pc::textPalette();
  saved.image.palette.assign(palette.begin(), palette.end());
  files::png::setMonitorDensity(saved.options, saved.image.width, saved.image.height);
  saved.stem = "zelvane-screen";
  return saved;
}

}  // namespace zelvane::frontends::pixels
