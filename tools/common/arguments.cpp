/*
 * Hands out a command line one classified item per call, by position. The reader advances through
 * a span it does not own, and names and values in items are views into it, so the argument text
 * must outlive both. An error is an item too, and reading can go on after it.
 */
#include "tools/common/arguments.h"

#include <charconv>

namespace zelvane::tools {

std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars accepts a minus, so "-7" gives -7; a number too large for long sets error, and "7x"
  // leaves stop before end.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool ArgumentReader::among(const std::vector<std::string_view>& names, std::string_view name) {
  for (std::string_view candidate : names)
    if (candidate == name) return true;
  return false;
}

bool ArgumentReader::next(Item& item) {
  // Only the first "--" is swallowed, within the same call; a later one comes out as an operand.
  if (next_ < arguments_.size() && !optionsEnded_ && arguments_[next_] == "--") {
    optionsEnded_ = true;
    ++next_;
  }
  if (next_ >= arguments_.size()) return false;
  const std::string_view argument = arguments_[next_++];
  item = {Kind::Operand, {}, argument, {}};
  if (optionsEnded_ || argument.size() < 2 || argument[0] != '-') return true;
  if (argument == "--help" || argument == "-h") {
    item = {Kind::Help, argument, {}, {}};
    return true;
  }
  if (argument == "--version") {
    item = {Kind::Version, argument, {}, {}};
    return true;
  }
  if (among(flags_, argument)) {
    item = {Kind::Flag, argument, {}, {}};
    return true;
  }

  std::string_view name = argument;
  std::optional<std::string_view> value;
  if (const auto equals = argument.find('=');
      argument.starts_with("--") && equals != argument.npos) {
    name = argument.substr(0, equals);
    value = argument.substr(equals + 1);
  }
  if (!among(valued_, name)) {
    item = {Kind::Error, name, {}, "unknown option '" + std::string(argument) + "'"};
  } else if (!value && next_ >= arguments_.size()) {
    item = {Kind::Error, name, {}, std::string(name) + " needs a value"};
  } else {
    // The following argument is taken whatever it looks like, even "--".
    item = {Kind::Option, name, value ? *value : arguments_[next_++], {}};
  }
  return true;
}

}  // namespace zelvane::tools
