#pragma once
// The pictures zelvane-reveal takes in: PNG, each frame of an animated PNG, and JPEG, told
// apart by their first bytes whatever the file is called.
#include <cstdint>
#include <functional>
#include <string>

#include "base/image.h"
#include "base/result.h"
#include "files/png/png_read.h"

namespace zelvane::tools::reveal {

// As large as a picture to reveal may be: 8K (7680 x 4320) and a little more, each side at
// most 16384; the most pixels are read within 512 MB.
inline constexpr files::png::PngLimits kRevealLimits = {16384, std::int64_t(8192) * 5120};

enum class PictureKind { Png, AnimatedPng, Jpeg };

struct PictureFacts {
  PictureKind kind = PictureKind::Png;
  int width = 0;
  int height = 0;
  int frames = 1;
  int frameDelayMs = 100;  // an animation's first frame's delay
};

// Opens path and reads what it is and measures; a failure is one line: the path and why.
base::Result<PictureFacts> lookAtPicture(const std::string& path);

// Calls frame(index, picture) for each frame from the first, each frame the whole picture as
// it shows then (an animation's frames composed as it says, onto black), one held at a time.
// Stops at the first failure of reading or of frame, and gives it.
using FrameVisit = std::function<base::Status(int index, const base::RgbImage& picture)>;
base::Status readFrames(const std::string& path, const PictureFacts& facts,
                        const FrameVisit& frame);

}  // namespace zelvane::tools::reveal
