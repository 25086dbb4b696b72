#pragma once
// Pictures in the kitty graphics protocol.
#include <string>

#include "base/image.h"

namespace zelvane::frontends::terminal {

// The one image id Zelvane uses, so a picture sent again replaces the last.
inline constexpr int kKittyImageId = 7301;

// Transmits and shows image at the cursor, one terminal pixel per picture pixel: a palette
// PNG, base64 in chunks of at most 4096 bytes. Replies are suppressed and the cursor
// does not move.
std::string kittyPicture(const base::IndexedImage& image);

// Deletes every image, data included.
std::string kittyDeleteAll();

}  // namespace zelvane::frontends::terminal
