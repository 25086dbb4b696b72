// zelvane-render: the picture Zelvane shows for given letters, as a PNG.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "files/atomic_file.h"
#include "files/bundled_file.h"
#include "files/png/picture_png.h"
#include "files/png/png_write.h"
#include "files/png/screen_file.h"
#include "files/regular_file.h"
#include "pc/adapter_names.h"
#include "pc/cp437.h"
#include "pc/host.h"
#include "tools/command_line/tool_main.h"
#include "tools/render/render_options.h"
#include "tools/render/render_picture.h"

namespace {

std::string utf8(const std::string& cp437) {
  std::string text;
  for (char code : cp437) text += zelvane::pc::cp437ToUtf8(static_cast<unsigned char>(code));
  return text;
}

constexpr const char* kName = "zelvane-render";

int run(int argc, char** argv) {
  using zelvane::tools::printError;
  zelvane::tools::render::RenderOptions options;
  if (const auto done = zelvane::tools::runCommandLine(
          zelvane::tools::render::renderCommandLine(options), argc, argv))
    return *done;

  if (options.glyphFile.empty()) {
    zelvane::pc::fallBackToBundledFile("zlvv1.dat");
  } else {
    // The program would only say that "zlvv1.dat" is missing; the user named another file.
    const auto opened = zelvane::files::openRegularFile(options.glyphFile);
    if (!opened) {
      printError(kName, "cannot read glyph file '" + options.glyphFile + "': " + opened.error());
      return 1;
    }
    ::close(*opened);
  }
  const zelvane::tools::render::RenderedPicture picture =
      zelvane::tools::render::renderPicture(options);
  if (!picture.ok) {
    // The program's own words, as it left them on the screen.
    for (const std::string& line : picture.programMessage)
      std::fprintf(stderr, "%s\n", utf8(line).c_str());
    return 1;
  }
  // The glyph file the program read, wherever its name led.
  const auto glyphs = zelvane::pc::lastOpenedFile();
  if (glyphs && !options.output.empty()) {
    const auto notInput = zelvane::files::checkNotAnInput(options.output, {&*glyphs, 1});
    if (!notInput) {
      printError(kName, notInput.error());
      return 1;
    }
  }

  const zelvane::files::png::PngOptions png = zelvane::files::png::picturePngOptions(
      picture.width, picture.height,
      {picture.seed, options.letters, std::string(zelvane::pc::adapterName(options.adapter)),
       options.scale, options.crossEyed},
      options.dpi);
  // A name the user gave is theirs to replace; the default never replaces what is there.
  std::string name = options.output;
  if (name.empty()) {
    const auto written = zelvane::files::png::writeNewPicture("stereogram", picture.pixels(), png);
    if (!written) {
      printError(kName, written.error());
      return 1;
    }
    name = *written;
  } else if (const auto written = zelvane::files::png::writePng(name, picture.pixels(), png);
             !written) {
    printError(kName, written.error());
    return 1;
  }
  std::printf("%s: %d x %d, letters \"%s\", seed %u%s\n", zelvane::base::printable(name).c_str(),
              picture.width * options.scale, picture.height * options.scale,
              options.letters.c_str(), unsigned{picture.seed},
              options.crossEyed ? ", cross-eyed" : "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zelvane::tools::runMain(kName, run, argc, argv);
}
