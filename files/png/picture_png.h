#pragma once
// What a picture's PNG says of itself besides its pixels: the shape and size its pixels had on
// the monitor (pHYs), and what made it (tEXt).
#include <optional>
#include <string>
#include <vector>

#include "files/png/png_write.h"

namespace zelvane::files::png {

// Pixel densities that show a mode of modeWidth x modeHeight pixels at 4:3, as its monitor
// did: across : down = 3 modeWidth : 4 modeHeight, the ratio alone (unit unknown). With dpi,
// across is dpi dots an inch in pixels a metre, rounded, and down follows the ratio.
// Enlarging every pixel by a whole number keeps the shape, so the mode's own size is given.
void setMonitorDensity(PngOptions& options, int modeWidth, int modeHeight,
                       std::optional<int> dpi = std::nullopt);

// The facts that remake a picture, as tEXt chunks under "Zelvane:" keywords.
struct PictureFacts {
  unsigned seed = 0;
  std::string letters;  // the three slots, blanks included
  std::string adapter;  // as zelvane-render's --adapter names it
  int scale = 1;
  bool crossEyed = false;
};
std::vector<base::PngText> pictureTexts(const PictureFacts& facts);

// Everything a picture's PNG is written with: its scale, its monitor's density and its facts.
// zelvane-render and the window's Print Screen both write through it, so one picture makes one
// file, byte for byte.
PngOptions picturePngOptions(int modeWidth, int modeHeight, const PictureFacts& facts,
                             std::optional<int> dpi = std::nullopt);

}  // namespace zelvane::files::png
