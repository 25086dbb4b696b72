#include "tools/render/render_options.h"

#include "pc/adapter_names.h"
#include "tools/common/arguments.h"

namespace zelvane::render {

namespace {

using platform::Adapter;

ParsedArguments failed(std::string message) {
  ParsedArguments parsed;
  parsed.outcome = ParsedArguments::Outcome::Error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ParsedArguments parseRenderArguments(std::span<const std::string_view> arguments) {
  ParsedArguments parsed;
  RenderOptions& options = parsed.options;
  std::optional<std::string_view> letters;

  tools::ArgumentReader reader(
      arguments, {"--clean", "--cross-eyed"},
      {"--adapter", "--seed", "--glyphs", "--scale", "--dpi", "-o", "--output"});
  for (tools::ArgumentReader::Item item; reader.next(item);) {
    using Kind = tools::ArgumentReader::Kind;
    const std::string_view name = item.name;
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
      if (letters) return failed("only one LETTERS argument may be given");
      letters = value;
    } else if (name == "--clean") {
      options.clean = true;
    } else if (name == "--cross-eyed") {
      options.crossEyed = true;
    } else if (name == "--adapter") {
      const auto adapter = platform::adapterNamed(value);
      if (!adapter)
        return failed("unknown adapter '" + std::string(value) + "' (" +
                      platform::adapterNameList() + ")");
      options.adapter = *adapter;
    } else if (name == "--seed") {
      const auto seed = tools::wholeNumber(value);
      if (!seed || *seed < 0 || *seed > 65535)
        return failed("--seed takes a whole number from 0 to 65535, not '" + std::string(value) +
                      "'");
      options.seed = std::uint16_t(*seed);
    } else if (name == "--glyphs") {
      if (value.empty()) return failed("--glyphs needs a file name");
      options.glyphFile = value;
    } else if (name == "--scale") {
      const auto scale = tools::wholeNumber(value);
      if (!scale || *scale < 1 || *scale > 8)
        return failed("--scale takes a whole number from 1 to 8, not '" + std::string(value) + "'");
      options.scale = int(*scale);
    } else if (name == "--dpi") {
      const auto dpi = tools::wholeNumber(value);
      if (!dpi || *dpi < 1 || *dpi > 100000)
        return failed("--dpi takes a whole number from 1 to 100000, not '" + std::string(value) +
                      "'");
      options.dpi = int(*dpi);
    } else {
      if (value.empty()) return failed(std::string(name) + " needs a file name");
      options.output = value;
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
