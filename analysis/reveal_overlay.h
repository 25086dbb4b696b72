#pragma once
// What a picture on screen hides, drawn over it: for the pixel front ends' reveal key.
#include <cstdint>
#include <span>

namespace zelvane::analysis {

// The picture as shown, 0xAARRGGBB row after row, changed in place: the letters found in it
// white, everything else dimmed to a quarter, so the dots still show where the letters are
// not. With nothing found hidden the whole picture is dimmed.
void drawRevealOver(std::span<std::uint32_t> argb, int width, int height);

}  // namespace zelvane::analysis
