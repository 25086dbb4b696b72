#include "tools/render/render_options.h"

#include <charconv>

namespace zelvane::render {

namespace {

using platform::Adapter;

struct NamedAdapter {
  std::string_view name;
  Adapter adapter;
};

constexpr NamedAdapter kAdapters[] = {
    {"vga", Adapter::VGA},         {"ega", Adapter::EGA},       {"ega64", Adapter::EGA64},
    {"egamono", Adapter::EGAMono}, {"cga", Adapter::CGA},       {"mcga", Adapter::MCGA},
    {"herc", Adapter::Hercules},   {"pc3270", Adapter::PC3270}, {"none", Adapter::None},
};

// Whole decimal numbers only: "7x", "+7", " 7" and "0x7" are not numbers here.
std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

ParsedArguments failed(std::string message) {
  ParsedArguments parsed;
  parsed.outcome = ParsedArguments::Outcome::Error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

std::optional<Adapter> adapterNamed(std::string_view name) {
  for (const NamedAdapter& entry : kAdapters)
    if (entry.name == name) return entry.adapter;
  return std::nullopt;
}

std::string_view adapterName(Adapter adapter) {
  for (const NamedAdapter& entry : kAdapters)
    if (entry.adapter == adapter) return entry.name;
  return "?";
}

ParsedArguments parseRenderArguments(std::span<const std::string_view> arguments) {
  ParsedArguments parsed;
  RenderOptions& options = parsed.options;
  std::optional<std::string_view> letters;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (letters) return failed("only one LETTERS argument may be given");
      letters = argument;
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
    if (argument == "--clean") {
      options.clean = true;
      continue;
    }

    // Options with a value: "--name VALUE" or "--name=VALUE"; "-o" takes the next argument.
    std::string_view name = argument;
    std::optional<std::string_view> value;
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != argument.npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (name != "--adapter" && name != "--seed" && name != "--glyphs" && name != "--scale" &&
        name != "-o" && name != "--output")
      return failed("unknown option '" + std::string(argument) + "'");
    if (!value) {
      if (i + 1 >= arguments.size()) return failed(std::string(name) + " needs a value");
      value = arguments[++i];
    }

    if (name == "--adapter") {
      const auto adapter = adapterNamed(*value);
      if (!adapter)
        return failed("unknown adapter '" + std::string(*value) +
                      "' (vga, ega, ega64, egamono, cga, mcga, herc, pc3270, none)");
      options.adapter = *adapter;
    } else if (name == "--seed") {
      const auto seed = wholeNumber(*value);
      if (!seed || *seed < 0 || *seed > 65535)
        return failed("--seed takes a whole number from 0 to 65535, not '" + std::string(*value) +
                      "'");
      options.seed = std::uint16_t(*seed);
    } else if (name == "--glyphs") {
      if (value->empty()) return failed("--glyphs needs a file name");
      options.glyphFile = *value;
    } else if (name == "--scale") {
      const auto scale = wholeNumber(*value);
      if (!scale || *scale < 1 || *scale > 8)
        return failed("--scale takes a whole number from 1 to 8, not '" + std::string(*value) +
                      "'");
      options.scale = int(*scale);
    } else {
      if (value->empty()) return failed(std::string(name) + " needs a file name");
      options.output = *value;
    }
  }

  if (!letters) return failed("no LETTERS given");
  if (letters->empty() || letters->size() > 3)
    return failed("LETTERS is one to three characters, not " + std::to_string(letters->size()));
  for (std::size_t slot = 0; slot < letters->size(); ++slot) {
    char c = (*letters)[slot];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != ' ' && (c < 'A' || c > 'Z'))
      return failed("LETTERS may hold only letters A to Z (either case) and spaces");
    options.letters[slot] = c;
  }
  return parsed;
}

}  // namespace zelvane::render
