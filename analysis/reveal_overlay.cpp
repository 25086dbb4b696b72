/*
 * Searches the whole picture before repainting it in place, since the search reads the same
 * pixels.
 */
#include "analysis/reveal_overlay.h"

#include "analysis/hidden_picture.h"

namespace zelvane::analysis {

void drawRevealOver(std::span<std::uint32_t> argb, int width, int height) {
  if (width < 1 || height < 1 || argb.size() < std::size_t(width) * height) return;
  const auto found = findHiddenPicture(argb, width, height);
  for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
    // The map has the given picture's size, enlarged or not, so i fits both.
    const bool letter =
        found && found->letterShift != 0 && found->map.shifts[i] == found->letterShift;
    // The mask drops bits shifted in from the channel above: 0xFF804020 becomes 0xFF201008.
    argb[i] = letter ? 0xFFFFFFFFu : (argb[i] & 0xFF000000u) | ((argb[i] >> 2) & 0x003F3F3Fu);
  }
}

}  // namespace zelvane::analysis
