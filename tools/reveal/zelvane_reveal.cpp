// zelvane-reveal: a picture of what a stereogram hides, its depths as greys.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/hidden_picture.h"
#include "files/atomic_file.h"
#include "files/png_read.h"
#include "files/png_write.h"
#include "tools/reveal/reveal.h"

int main(int argc, char** argv) {
  zelvane::reveal::RevealOptions options;
  if (const auto done =
          zelvane::tools::runCommandLine(zelvane::reveal::revealCommandLine(options), argc, argv))
    return *done;

  if (const auto input = zelvane::platform::identityOf(options.input)) {
    const auto notInput = zelvane::platform::checkNotAnInput(options.output, {&*input, 1});
    if (!notInput) {
      std::fprintf(stderr, "zelvane-reveal: %s\n", notInput.error().c_str());
      return 1;
    }
  }
  auto read = zelvane::platform::readPng(options.input);
  if (!read) {
    std::fprintf(stderr, "zelvane-reveal: cannot read %s\n", read.error().c_str());
    return 1;
  }
  const zelvane::platform::RgbImage picture = std::move(read).value();
  // What zelvane-render recorded helps where the picture is as it was made; nothing needs it.
  const auto readInfo = zelvane::platform::readPngInfo(options.input);
  const zelvane::platform::PngInfo info = readInfo ? *readInfo : zelvane::platform::PngInfo{};
  const zelvane::reveal::Recorded recorded = zelvane::reveal::recordedFacts(info.texts);
  std::optional<int> period = options.period;
  if (!period) period = zelvane::reveal::recordedPeriod(recorded, picture.width, picture.height);
  const auto found =
      zelvane::analysis::findHiddenPicture(picture.pixels, picture.width, picture.height, {period});
  if (!found) {
    if (options.period)
      std::fprintf(stderr, "zelvane-reveal: %s: %d pixels wide, too narrow for period %d\n",
                   options.input.c_str(), picture.width, *options.period);
    else
      std::fprintf(stderr, "zelvane-reveal: %s: no strips that repeat, so nothing to reveal\n",
                   options.input.c_str());
    return 1;
  }
  const zelvane::base::Status written =
      zelvane::platform::writePng(options.output, zelvane::reveal::depthPicture(*found),
                                  zelvane::reveal::revealedPngOptions(
                                      info, picture.width, picture.height, found->groups.scale));
  if (!written) {
    std::fprintf(stderr, "zelvane-reveal: %s\n", written.error().c_str());
    return 1;
  }
  std::string made;
  if (!recorded.letters.empty() && !recorded.seed.empty())
    made = "; made from \"" + recorded.letters + "\", seed " + recorded.seed;
  std::printf("%s: %d x %d, scale %d, period %d, %s%s\n", options.output.c_str(), picture.width,
              picture.height, found->groups.scale, found->period,
              zelvane::reveal::letterDepthName(*found).c_str(), made.c_str());
  return 0;
}
