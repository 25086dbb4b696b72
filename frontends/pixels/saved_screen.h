#pragma once
// What Print Screen writes in the pixel front ends, and the page's Save: the picture on screen
// as zelvane-render writes it, the reveal over it, or the text screen as shown.
#include <string>

#include "base/image.h"
#include "files/png/png_write.h"

namespace zelvane::frontends::pixels {

struct SavedScreen {
  base::IndexedImage image;
  files::png::PngOptions options;
  std::string stem;  // the file's name without ".png"
};

// The screen as the display model holds it, the cursor unlit. With revealed and a picture
// open, the picture with what it hides drawn over it, as the reveal key shows it, named as a
// reveal; its notes are still the picture's, so the file says what it was made from.
SavedScreen screenToSave(bool revealed);

}  // namespace zelvane::frontends::pixels
