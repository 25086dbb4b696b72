#pragma once
// A whole stereogram, streamed: depth rows in, bands of rows made on every core, PNG rows out
// in order as soon as they are ready. Memory follows the picture's width, not its height.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/png/png_stream.h"
#include "maker/depth_rows.h"
#include "maker/geometry.h"
#include "maker/row_maker.h"
#include "maker/surface.h"

namespace zelvane::maker {

// How hard each band is compressed on its own thread, libdeflate's levels (0 stores), as
// bench/make_bench weighs size against time: dots repeat where higher levels find more for
// little; a filtered texture hardly repeats, and past 1 a level costs more than it saves.
inline constexpr int kDotsLevel = 3;
inline constexpr int kTextureLevel = 1;

struct PictureRequest {
  int width = 0;
  int height = 0;
  Viewing viewing;
  bool farWhite = false;  // white is far instead of near
  bool marks = true;      // two guide marks at the top, the far plane's separation apart
  std::uint64_t seed = 0;
  int oversample = kDefaultOversample;
  bool freshDots = false;
  Fit fit = Fit::Contain;
  int frames = 1;
  int frameDelayMs = 100;
  int threads = 0;            // 0: one a core
  int compressionLevel = -1;  // 0 to 12; -1: the surface's own
  // What the PNG says of itself besides its pixels.
  std::uint32_t pixelsPerMetre = 0;
  std::vector<base::PngText> texts;
};

// Opens frame i's depth rows, in turn from 0.
using OpenDepth = std::function<base::Result<std::unique_ptr<DepthRows>>(int frame)>;

// Whether the request can be made, before anything is read or written.
base::Status checkRequest(const PictureRequest& request);

// What makes a request that can be made hard to see: each a sentence to warn of.
std::vector<std::string> hardToSee(const PictureRequest& request);

// Makes the picture and writes it through writer (begin to finish). On a failure the caller
// throws away what was written.
base::Status makePicture(const PictureRequest& request, const Surface& surface,
                         const OpenDepth& openDepth, files::png::PngStreamWriter& writer);

// The rows a band holds: about this many pixels, so that each is worth a thread's while and
// a wide picture still has as many bands as cores. A function of the width (the picture's
// or its depth map's, the wider) alone, so a picture's bytes never depend on the number of
// threads.
int rowsABand(int width);

}  // namespace zelvane::maker
