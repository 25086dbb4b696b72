#pragma once
// Text as a depth map: lines of any font, as large as fits the picture, raised to the near
// plane with softened edges.
#include <memory>
#include <string>

#include "maker/depth_rows.h"

namespace zelvane::maker {

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The depth of text (UTF-8, lines split at '\n') for a picture of width x height, made
// at no more than about 2048 pixels a side and enlarged with the rest of the depth: soft
// edges lose nothing by it. Fails on no text, no ink, and a font that does not load.
base::Result<std::unique_ptr<DepthRows>> textDepth(const std::string& text,
                                                   const std::string& fontPath, int width,
                                                   int height);

}  // namespace zelvane::maker
