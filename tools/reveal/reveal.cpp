#include "tools/reveal/reveal.h"

#include <algorithm>
#include <charconv>

namespace zelvane::reveal {

platform::IndexedImage depthPicture(const analysis::DepthMap& map,
                                    const analysis::ShiftSearch& search, int period) {
  platform::IndexedImage picture;
  picture.width = map.width;
  picture.height = map.height;
  // Entry 0 for no shift, then one entry a searched shift, smallest first.
  const int shifts = std::min(search.maxShift - search.minShift + 1, 255);
  picture.palette.push_back({0, 0, 0});
  for (int i = 0; i < shifts; ++i) {
    const int nearer = period - (search.minShift + i);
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
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (haveInput) return failed("only one PICTURE may be given");
      if (argument.empty()) return failed("the PICTURE name is empty");
      parsed.options.input = argument;
      haveInput = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      parsed.outcome = ParsedArguments::Outcome::Help;
      return parsed;
    }
    std::string_view name = argument;
    std::optional<std::string_view> value;
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != argument.npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (name != "--period" && name != "-o" && name != "--output")
      return failed("unknown option '" + std::string(argument) + "'");
    if (!value) {
      if (i + 1 >= arguments.size()) return failed(std::string(name) + " needs a value");
      value = arguments[++i];
    }
    if (name == "--period") {
      int period = 0;
      const char* end = value->data() + value->size();
      const auto [stop, error] = std::from_chars(value->data(), end, period);
      if (value->empty() || error != std::errc() || stop != end || period < 11 || period > 4096)
        return failed("--period takes a whole number from 11 to 4096, not '" + std::string(*value) +
                      "'");
      parsed.options.period = period;
    } else {
      if (value->empty()) return failed(std::string(name) + " needs a file name");
      parsed.options.output = *value;
    }
  }
  if (!haveInput) return failed("no PICTURE given");
  if (parsed.options.output.empty())
    parsed.options.output = defaultOutputName(parsed.options.input);
  return parsed;
}

}  // namespace zelvane::reveal
