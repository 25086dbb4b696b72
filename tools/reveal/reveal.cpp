#include "tools/reveal/reveal.h"

#include <algorithm>

#include "files/picture_png.h"
#include "pc/adapter_modes.h"
#include "pc/adapter_names.h"
#include "stereo/geometry.h"
#include "tools/common/arguments.h"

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

ParsedArguments parseRevealArguments(std::span<const std::string_view> arguments) {
  ParsedArguments parsed;
  auto failed = [&parsed](std::string message) {
    parsed.outcome = ParsedArguments::Outcome::Error;
    parsed.error = std::move(message);
    return parsed;
  };
  bool haveInput = false;
  tools::ArgumentReader reader(arguments, {}, {"--period", "-o", "--output"});
  for (tools::ArgumentReader::Item item; reader.next(item);) {
    using Kind = tools::ArgumentReader::Kind;
    const std::string_view value = item.value;
    if (item.kind == Kind::Error) return failed(item.error);
    if (item.kind == Kind::Help) {
      parsed.outcome = ParsedArguments::Outcome::Help;
      return parsed;
    }
    if (item.kind == Kind::Version) {
      parsed.outcome = ParsedArguments::Outcome::Version;
      return parsed;
    }
    if (item.kind == Kind::Operand) {
      if (haveInput) return failed("only one PICTURE may be given");
      if (value.empty()) return failed("the PICTURE name is empty");
      parsed.options.input = value;
      haveInput = true;
    } else if (item.name == "--period") {
      const auto period = tools::wholeNumber(value);
      if (!period || *period < 11 || *period > 4096)
        return failed("--period takes a whole number from 11 to 4096, not '" + std::string(value) +
                      "'");
      parsed.options.period = int(*period);
    } else {
      if (value.empty()) return failed(std::string(item.name) + " needs a file name");
      parsed.options.output = value;
    }
  }
  if (!haveInput) return failed("no PICTURE given");
  if (parsed.options.output.empty())
    parsed.options.output = defaultOutputName(parsed.options.input);
  return parsed;
}

}  // namespace zelvane::reveal
