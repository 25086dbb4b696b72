#pragma once
// Pictures as DEC sixel graphics.
#include <string>

#include "base/image.h"

namespace zelvane::frontends::terminal {

// Draws image at the cursor at one terminal pixel per picture pixel, every pixel set, with
// each colour it uses in the register of its palette index.
std::string sixelPicture(const base::IndexedImage& image);

}  // namespace zelvane::frontends::terminal
