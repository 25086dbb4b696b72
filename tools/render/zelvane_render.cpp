// zelvane-render: the picture Zelvane shows for given letters, as a PNG.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"
#include "files/bundled_file.h"
#include "files/picture_png.h"
#include "files/png_write.h"
#include "files/regular_file.h"
#include "pc/adapter_names.h"
#include "pc/cp437.h"
#include "pc/host.h"
#include "tools/render/render_options.h"
#include "tools/render/render_picture.h"

namespace {

std::string utf8(const std::string& cp437) {
  std::string text;
  for (char code : cp437) text += zelvane::platform::cp437ToUtf8(static_cast<unsigned char>(code));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  zelvane::render::RenderOptions options;
  if (const auto done =
          zelvane::tools::runCommandLine(zelvane::render::renderCommandLine(options), argc, argv))
    return *done;

  if (options.glyphFile.empty()) {
    zelvane::platform::fallBackToBundledFile("zlvv1.dat");
  } else {
    // The program would only say that "zlvv1.dat" is missing; the user named another file.
    const auto opened = zelvane::platform::openRegularFile(options.glyphFile);
    if (!opened) {
      std::fprintf(stderr, "zelvane-render: cannot read glyph file '%s': %s\n",
                   options.glyphFile.c_str(), opened.error().c_str());
      return 1;
    }
    ::close(*opened);
  }
  const zelvane::render::RenderedPicture picture = zelvane::render::renderPicture(options);
  if (!picture.ok) {
    // The program's own words, as it left them on the screen.
    for (const std::string& line : picture.programMessage)
      std::fprintf(stderr, "%s\n", utf8(line).c_str());
    return 1;
  }
  // The glyph file the program read, wherever its name led.
  if (const auto glyphs = zelvane::platform::lastOpenedFile()) {
    const auto notInput = zelvane::platform::checkNotAnInput(options.output, {&*glyphs, 1});
    if (!notInput) {
      std::fprintf(stderr, "zelvane-render: %s\n", notInput.error().c_str());
      return 1;
    }
  }

  const zelvane::platform::PngOptions png = zelvane::platform::picturePngOptions(
      picture.width, picture.height,
      {picture.seed, options.letters, std::string(zelvane::platform::adapterName(options.adapter)),
       options.scale, options.crossEyed},
      options.dpi);
  const auto written = zelvane::platform::writePng(options.output, picture.pixels(), png);
  if (!written) {
    std::fprintf(stderr, "zelvane-render: %s\n", written.error().c_str());
    return 1;
  }
  std::printf("%s: %d x %d, letters \"%s\", seed %u%s\n", options.output.c_str(),
              picture.width * options.scale, picture.height * options.scale,
              options.letters.c_str(), unsigned{picture.seed},
              options.crossEyed ? ", cross-eyed" : "");
  return 0;
}
