// zelvane-reveal: a picture of what a stereogram hides, its depths as greys.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/hidden_picture.h"
#include "base/text.h"
#include "files/atomic_file.h"
#include "files/png/png_read.h"
#include "files/png/png_write.h"
#include "tools/command_line/tool_main.h"
#include "tools/reveal/reveal.h"

namespace {

constexpr const char* kName = "zelvane-reveal";

int run(int argc, char** argv) {
  using zelvane::tools::printError;
  zelvane::tools::reveal::RevealOptions options;
  if (const auto done = zelvane::tools::runCommandLine(
          zelvane::tools::reveal::revealCommandLine(options), argc, argv))
    return *done;

  if (const auto input = zelvane::files::identityOf(options.input)) {
    const auto notInput = zelvane::files::checkNotAnInput(options.output, {&*input, 1});
    if (!notInput) {
      printError(kName, notInput.error());
      return 1;
    }
  }
  auto read = zelvane::files::png::readPng(options.input);
  if (!read) {
    printError(kName, "cannot read " + read.error());
    return 1;
  }
  const zelvane::base::RgbImage picture = std::move(read).value();
  // What zelvane-render recorded helps where the picture is as it was made; nothing needs it.
  const auto readInfo = zelvane::files::png::readPngInfo(options.input);
  const zelvane::files::png::PngInfo info = readInfo ? *readInfo : zelvane::files::png::PngInfo{};
  const zelvane::tools::reveal::Recorded recorded =
      zelvane::tools::reveal::recordedFacts(info.texts);
  std::optional<int> period = options.period;
  if (!period)
    period = zelvane::tools::reveal::recordedPeriod(recorded, picture.width, picture.height);
  const auto found =
      zelvane::analysis::findHiddenPicture(picture.pixels, picture.width, picture.height, {period});
  // A period given, or the renderer's notes, say the picture is the program's.
  std::optional<zelvane::tools::reveal::DepthPicture> depth;
  if (!options.period && recorded.letters.empty())
    depth = zelvane::tools::reveal::findDepthPicture(picture.pixels, picture.width, picture.height,
                                                     found, recorded);
  if (depth) {
    const zelvane::base::Status written = zelvane::files::png::writePng(
        options.output, zelvane::tools::reveal::depthPicture(*depth),
        zelvane::tools::reveal::revealedPngOptions(info, picture.width, picture.height, 1));
    if (!written) {
      printError(kName, written.error());
      return 1;
    }
    const std::string made =
        recorded.makerSeed.empty()
            ? std::string()
            : "; made with seed " + zelvane::base::printable(recorded.makerSeed);
    std::printf("%s: %d x %d, %s%s\n", zelvane::base::printable(options.output).c_str(),
                picture.width, picture.height,
                zelvane::tools::reveal::depthPictureName(*depth).c_str(), made.c_str());
    return 0;
  }
  if (!found) {
    if (options.period)
      printError(kName, options.input + ": " + std::to_string(picture.width) +
                            " pixels wide, too narrow for period " +
                            std::to_string(*options.period));
    else
      printError(kName, options.input + ": no strips that repeat, so nothing to reveal");
    return 1;
  }
  const zelvane::base::Status written =
      zelvane::files::png::writePng(options.output, zelvane::tools::reveal::depthPicture(*found),
                                    zelvane::tools::reveal::revealedPngOptions(
                                        info, picture.width, picture.height, found->groups.scale));
  if (!written) {
    printError(kName, written.error());
    return 1;
  }
  std::string made;
  if (!recorded.letters.empty() && !recorded.seed.empty())
    made = "; made from \"" + zelvane::base::printable(recorded.letters) + "\", seed " +
           zelvane::base::printable(recorded.seed);
  std::printf("%s: %d x %d, scale %d, period %d, %s%s\n",
              zelvane::base::printable(options.output).c_str(), picture.width, picture.height,
              found->groups.scale, found->period,
              zelvane::tools::reveal::letterDepthName(*found).c_str(), made.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zelvane::tools::runMain(kName, run, argc, argv);
}
