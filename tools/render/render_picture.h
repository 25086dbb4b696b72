#pragma once
// Runs the program headless with the keys a user would type for a picture, and takes the
// screen at the done prompt.
#include <cstdint>
#include <string>
#include <vector>

#include "base/image.h"
#include "tools/render/render_options.h"

namespace zelvane::tools::render {

struct RenderedPicture {
  bool ok = false;
  // When ok: the screen at the done prompt, at scale 1, the framebuffer itself taken whole.
  int width = 0;
  int height = 0;
  std::vector<pc::Pixel> framebuffer;
  std::vector<base::Rgb> palette;
  std::uint16_t seed = 0;  // the seed the program took from the clock, when ok
  // When not ok: what the program wrote on the text screen after the confirming key, one
  // entry a line, in code page 437 codes.
  std::vector<std::string> programMessage;

  base::IndexedPixels pixels() const {
    return {width, height, pc::colourNumbersOf(framebuffer), palette};
  }
};

// Uses the process-wide display model, front end, clock and file redirection; afterwards no
// front end is set, the clock is the system's and "zlvv1.dat" is not redirected. Ignores
// options.output and options.scale.
RenderedPicture renderPicture(const RenderOptions& options);

}  // namespace zelvane::tools::render
