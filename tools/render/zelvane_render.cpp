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
#include "tools/common/arguments.h"
#include "tools/render/render_options.h"
#include "tools/render/render_picture.h"

namespace {

using zelvane::render::ParsedArguments;

void printHelp() {
  std::printf(
      "%s\n"
      "Writes the picture Zelvane shows at its done prompt for LETTERS (one to three, each a\n"
      "letter of either case or a space) as an indexed-colour PNG.\n"
      "  --adapter NAME     what autodetection finds (default vga), one of:\n"
      "                     %s\n"
      "  --seed N           the clock's value, 0 to 65535 (default: the real clock)\n"
      "  --glyphs FILE      the glyph file (default zlvv1.dat in the current directory, else\n"
      "                     the one that came with Zelvane)\n"
      "  --scale N          enlarge each pixel N x N, 1 (default) to 8\n"
      "  --clean            leave out the done prompt\n"
      "  --cross-eyed       hide the letters for crossed eyes: they stand in front when\n"
      "                     each eye looks at the strip beyond the other's\n"
      "  --dpi N            the density to print at, N pixels an inch across; the PNG\n"
      "                     always gives its pixels the shape they had on the monitor\n"
      "  -o, --output FILE  the PNG to write (default stereogram.png)\n"
      "  -h, --help         show this and stop\n"
      "  --version          show the version and stop\n",
      zelvane::render::kUsage, zelvane::platform::adapterNameList().c_str());
}

std::string utf8(const std::string& cp437) {
  std::string text;
  for (char code : cp437) text += zelvane::platform::cp437ToUtf8(static_cast<unsigned char>(code));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ParsedArguments parsed = zelvane::render::parseRenderArguments(arguments);
  if (parsed.outcome == ParsedArguments::Outcome::Help) {
    printHelp();
    return 0;
  }
  if (parsed.outcome == ParsedArguments::Outcome::Version) {
    std::printf("zelvane-render %s\n", zelvane::tools::kVersion);
    return 0;
  }
  if (parsed.outcome == ParsedArguments::Outcome::Error) {
    std::fprintf(stderr, "zelvane-render: %s\n%s\n", parsed.error.c_str(), zelvane::render::kUsage);
    return 2;
  }

  const zelvane::render::RenderOptions& options = parsed.options;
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
