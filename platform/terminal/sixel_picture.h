#pragma once
// Pictures as DEC sixel graphics.
#include <string>

#include "platform/png.h"

namespace zelvane::platform::terminal {

// Draws image at the cursor at one terminal pixel per picture pixel, every pixel set, with
// the image's palette in colour registers 0 upwards.
std::string sixelPicture(const IndexedImage& image);

}  // namespace zelvane::platform::terminal
