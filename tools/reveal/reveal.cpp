#include "tools/reveal/reveal.h"

#include <algorithm>
#include <memory>

#include "files/picture_png.h"
#include "pc/adapter_modes.h"
#include "pc/adapter_names.h"
#include "stereo/geometry.h"

namespace zelvane::reveal {

platform::IndexedImage depthPicture(const analysis::HiddenPicture& found) {
  const analysis::DepthMap& map = found.map;
  const analysis::ShiftSearch& search = found.search;
  platform::IndexedImage picture;
  picture.width = map.width;
  picture.height = map.height;
  const int towardLetters = found.letterShift > found.period ? 1 : -1;
  // Entry 0 for no shift, then one entry a searched shift, smallest first.
  const int shifts = std::min(search.maxShift - search.minShift + 1, 255);
  picture.palette.push_back({0, 0, 0});
  for (int i = 0; i < shifts; ++i) {
    const int nearer = (search.minShift + i - found.period) * towardLetters;
    const int grey = std::clamp(64 + nearer * (255 - 64) / 5, 24, 255);
    const auto level = std::uint8_t(grey);
    picture.palette.push_back({level, level, level});
  }
  picture.pixels.resize(map.shifts.size());
  for (std::size_t i = 0; i < map.shifts.size(); ++i) {
    const int entry = map.shifts[i] - search.minShift + 1;
    picture.pixels[i] = entry >= 1 && entry <= shifts ? std::uint8_t(entry) : std::uint8_t{0};
  }
  return picture;
}

std::string letterDepthName(const analysis::HiddenPicture& found) {
  if (found.letterShift == 0) return "nothing hidden";
  return found.letterShift < found.period ? "letters at period - 5" : "letters at period + 5";
}

Recorded recordedFacts(const std::vector<platform::PngText>& texts) {
  Recorded recorded;
  for (const platform::PngText& text : texts) {
    // Printed as they stand, so only what zelvane-render writes: never a terminal's control
    // codes from a picture made elsewhere.
    if (text.keyword == "Zelvane:seed" && tools::wholeNumber(text.text).value_or(-1) >= 0 &&
        text.text.size() <= 5)
      recorded.seed = text.text;
    if (text.keyword == "Zelvane:letters" && !text.text.empty() && text.text.size() <= 3 &&
        text.text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ ") == std::string::npos)
      recorded.letters = text.text;
    if (text.keyword == "Zelvane:adapter") recorded.adapter = text.text;
    if (text.keyword == "Zelvane:scale") {
      const auto scale = tools::wholeNumber(text.text);
      if (scale && *scale >= 1 && *scale <= 64) recorded.scale = int(*scale);
    }
  }
  return recorded;
}

std::optional<int> recordedPeriod(const Recorded& recorded, int width, int height) {
  if (recorded.scale < 1) return std::nullopt;
  const std::optional<platform::Adapter> adapter = platform::adapterNamed(recorded.adapter);
  if (!adapter) return std::nullopt;
  const std::optional<platform::ModeSize> mode = platform::detectedModeSize(*adapter);
  if (mode && mode->width * recorded.scale == width && mode->height * recorded.scale == height)
    return stripPeriod(mode->width - 1);
  return std::nullopt;
}

platform::PngOptions revealedPngOptions(const platform::PngInfo& input, int width, int height,
                                        int scale) {
  platform::PngOptions options;
  if (input.pixelsPerUnitX != 0 && input.pixelsPerUnitY != 0) {
    options.pixelsPerUnitX = input.pixelsPerUnitX;
    options.pixelsPerUnitY = input.pixelsPerUnitY;
    options.unitIsMetre = input.unitIsMetre;
    return options;
  }
  options.pixelsPerUnitX = options.pixelsPerUnitY = 1;
  for (const platform::NamedAdapter& named : platform::adapterNames()) {
    const std::optional<platform::ModeSize> mode = platform::detectedModeSize(named.adapter);
    if (mode && scale >= 1 && mode->width * scale == width && mode->height * scale == height)
      platform::setMonitorDensity(options, mode->width, mode->height);
  }
  return options;
}

std::string defaultOutputName(const std::string& input) {
  std::string stem = input;
  if (stem.size() > 4) {
    std::string suffix = stem.substr(stem.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (suffix == ".png") stem.resize(stem.size() - 4);
  }
  return stem + "-revealed.png";
}

tools::CommandLine revealCommandLine(RevealOptions& options) {
  auto haveInput = std::make_shared<bool>(false);
  tools::CommandLine line;
  line.program = "zelvane-reveal";
  line.usage = kUsage;
  line.about =
      "Writes a picture of the depths PICTURE.png hides, and says what it found: the strip\n"
      "period, how many screen pixels across one picture pixel takes (a picture enlarged by\n"
      "a whole number, or a screenshot of the window), and whether the letters were hidden\n"
      "for eyes that look through the screen (period - 5) or for crossed eyes (period + 5).\n"
      "The field shows dark grey, the letters white, what repeats at no single shift black.";
  line.options = {
      {{"--period"},
       "P",
       "the strip period in the picture's own pixels (default: found)",
       [&options](std::string_view name, std::string_view value) -> base::Status {
         const base::Result<long> period = tools::wholeNumberIn(name, value, 11, 4096);
         if (!period) return base::failure(period.error());
         options.period = int(*period);
         return {};
       }},
      {{"-o", "--output"},
       "FILE",
       "the PNG to write (default: PICTURE with its .png ending\n"
       "replaced by -revealed.png)",
       [&options](std::string_view name, std::string_view value) -> base::Status {
         if (value.empty()) return base::failure(std::string(name) + " needs a file name");
         if (std::string why = tools::notAPngName(value); !why.empty()) return base::failure(why);
         options.output = value;
         return {};
       }},
  };
  line.operand = [haveInput, &options](std::string_view operand) -> base::Status {
    if (*haveInput) return base::failure("only one PICTURE may be given");
    if (operand.empty()) return base::failure("the PICTURE name is empty");
    options.input = operand;
    *haveInput = true;
    return {};
  };
  line.finish = [haveInput, &options]() -> base::Status {
    if (!*haveInput) return base::failure("no PICTURE given");
    if (options.output.empty()) options.output = defaultOutputName(options.input);
    return {};
  };
  return line;
}

}  // namespace zelvane::reveal
