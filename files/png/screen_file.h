#pragma once
// Print Screen's files: the screen as a PNG in the current folder, under a name no file has
// yet.
#include <string>
#include <string_view>

#include "base/result.h"
#include "files/png/png_write.h"

namespace zelvane::files::png {

// "zelvane-SEED-LETTERS-NOTE", as the page names its pictures too: each blank slot as "_", the
// note (a viewing choice, as the title shows it) with "-" for each blank; without letters or
// note, no part of its own.
std::string pictureFileStem(unsigned seed, std::string_view letters, std::string_view note = {});

// Writes the image as STEM.png or, where something has that name already, as STEM-2.png,
// STEM-3.png and on: never over an existing file, and never a partial one. The name written.
base::Result<std::string> writeNewPicture(const std::string& stem, const base::IndexedPixels& image,
                                          const PngOptions& options);
inline base::Result<std::string> writeNewPicture(const std::string& stem,
                                                 const base::IndexedImage& image,
                                                 const PngOptions& options) {
  return writeNewPicture(stem, base::pixelsOf(image), options);
}

}  // namespace zelvane::files::png
