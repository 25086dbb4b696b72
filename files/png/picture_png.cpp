/*
 * Gathers what a picture's PNG carries besides its pixels: picturePngOptions copies the scale, has
 * the density worked out from the screen mode, and turns the facts into text entries.
 */
#include "files/png/picture_png.h"

#include <numeric>

namespace zelvane::files::png {

void setMonitorDensity(PngOptions& options, int modeWidth, int modeHeight, std::optional<int> dpi) {
  // A mode without a size leaves the options as they were. Past this line both products are above
  // zero, so the divisions below cannot divide by zero.
  if (modeWidth < 1 || modeHeight < 1) return;
  // A 4:3 screen modeWidth pixels across and modeHeight down: a pixel is 4 modeHeight wide
  // for every 3 modeWidth high.
  const std::uint64_t across = 3 * std::uint64_t(modeWidth);
  const std::uint64_t down = 4 * std::uint64_t(modeHeight);
  if (dpi && *dpi > 0) {
    // 0.0254 metres an inch, rounded to the nearest pixel.
    const std::uint64_t x = (std::uint64_t(*dpi) * 10000 + 127) / 254;
    // For 320 x 200 at 96 dpi, x is 960127 / 254 = 3780, and y is 3780 * 800 / 960 = 3150.
    options.pixelsPerUnitX = std::uint32_t(x);
    options.pixelsPerUnitY = std::uint32_t((x * down * 2 + across) / (2 * across));
    options.unitIsMetre = true;
    return;
  }
  // Also reached when dpi is zero or negative. 320 x 200 gives 960 and 800, whose common divisor
  // 160 leaves 6 : 5.
  const std::uint64_t common = std::gcd(across, down);
  options.pixelsPerUnitX = std::uint32_t(across / common);
  options.pixelsPerUnitY = std::uint32_t(down / common);
  options.unitIsMetre = false;
}

std::vector<base::PngText> pictureTexts(const PictureFacts& facts) {
  return {
      {"Zelvane:seed", std::to_string(facts.seed)},
      {"Zelvane:letters", facts.letters},
      {"Zelvane:adapter", facts.adapter},
      {"Zelvane:scale", std::to_string(facts.scale)},
      {"Zelvane:depth", facts.crossEyed ? "period + 5" : "period - 5"},
  };
}

PngOptions picturePngOptions(int modeWidth, int modeHeight, const PictureFacts& facts,
                             std::optional<int> dpi) {
  PngOptions options;
  options.scale = facts.scale;
  setMonitorDensity(options, modeWidth, modeHeight, dpi);
  options.texts = pictureTexts(facts);
  return options;
}

}  // namespace zelvane::files::png
