// zelvane-reveal: a picture of what a stereogram hides, its depths as greys.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png.h"
#include "tools/analysis/depth_map.h"
#include "tools/common/arguments.h"
#include "tools/reveal/reveal.h"

int main(int argc, char** argv) {
  using zelvane::reveal::ParsedArguments;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ParsedArguments parsed = zelvane::reveal::parseRevealArguments(arguments);
  if (parsed.outcome == ParsedArguments::Outcome::Help) {
    std::printf(
        "%s\n"
        "Writes a picture of the depths PICTURE.png hides: per pixel the shift from P - 10 to\n"
        "P at which the pattern around it repeats. The field (shift P) shows dark grey, letters\n"
        "five pixels nearer (P - 5) white, what repeats at no single shift black.\n"
        "  --period P         the strip period (default: (width - 1) / 6, as Zelvane divides\n"
        "                     its screen: 106 for 640 wide, 119 for 720)\n"
        "  -o, --output FILE  the PNG to write (default: PICTURE with its .png ending\n"
        "                     replaced by -revealed.png)\n"
        "  -h, --help         show this and stop\n"
        "  --version          show the version and stop\n",
        zelvane::reveal::kUsage);
    return 0;
  }
  if (parsed.outcome == ParsedArguments::Outcome::Version) {
    std::printf("zelvane-reveal %s\n", zelvane::tools::kVersion);
    return 0;
  }
  if (parsed.outcome == ParsedArguments::Outcome::Error) {
    std::fprintf(stderr, "zelvane-reveal: %s\n%s\n", parsed.error.c_str(), zelvane::reveal::kUsage);
    return 2;
  }

  const auto& options = parsed.options;
  zelvane::platform::RgbImage picture;
  if (const std::string error = zelvane::platform::readPng(options.input, picture);
      !error.empty()) {
    std::fprintf(stderr, "zelvane-reveal: cannot read %s\n", error.c_str());
    return 1;
  }
  const int period = options.period.value_or((picture.width - 1) / 6);
  if (period < 11 || period >= picture.width) {
    std::fprintf(stderr, "zelvane-reveal: %s: %d pixels wide, too narrow for period %d\n",
                 options.input.c_str(), picture.width, period);
    return 1;
  }
  const zelvane::analysis::ShiftSearch search = zelvane::analysis::searchNear(period);
  const zelvane::analysis::DepthMap map = zelvane::analysis::findShifts(picture, search);
  const std::string error = zelvane::platform::writePng(
      options.output, zelvane::reveal::depthPicture(map, search, period));
  if (!error.empty()) {
    std::fprintf(stderr, "zelvane-reveal: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %d x %d, period %d\n", options.output.c_str(), picture.width, picture.height,
              period);
  return 0;
}
