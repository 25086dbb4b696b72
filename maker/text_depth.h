#pragma once
// Text as a depth map: lines of any font, as large as fits the picture, raised to the near
// plane with softened edges.
#include <memory>
#include <string>

#include "maker/depth_rows.h"

namespace zelvane::maker {

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Where text stands in a picture of width x height: within its linkable width, half the far
// plane's separation in from each side (where no point has both its pixels) and a quarter more.
struct TextPlace {
  int width = 0;
  int height = 0;
  int farSeparation = 0;  // pixels
  int sizePx = 0;         // the letters' size (their em) in the picture's pixels; 0: as fits
};

// The depth of text (UTF-8, lines split at '\n') for a picture, made at no more than about
// 2048 pixels a side and enlarged with the rest of the depth: soft edges lose nothing by it.
// Its size is place.sizePx, made smaller where it would not fit, or else as large as fits;
// madeSizePx, when given, gets the size it is made at. Fails on no text, no ink, and a font
// that does not load.
base::Result<std::unique_ptr<DepthRows>> textDepth(const std::string& text,
                                                   const std::string& fontPath,
                                                   const TextPlace& place,
                                                   int* madeSizePx = nullptr);

}  // namespace zelvane::maker
