#pragma once
// Pictures as DEC sixel graphics.
#include <string>

#include "files/image.h"

namespace zelvane::platform::terminal {

// Draws image at the cursor at one terminal pixel per picture pixel, every pixel set, with
// each colour it uses in the register of its palette index.
std::string sixelPicture(const IndexedImage& image);

}  // namespace zelvane::platform::terminal
