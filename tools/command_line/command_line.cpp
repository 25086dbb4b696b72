/*
 * Turns a tool's option table into parsing, help text and an exit status. runCommandLine passes
 * the arguments to parseCommandLine and acts on the outcome, while helpText lays out the same
 * table. Values reach the tool through the Take callbacks, which write through references, so the
 * variables they were made with must outlive the table's use. Parsing runs left to right and stops
 * at the first failure, and what earlier callbacks stored is not undone.
 */
#include "tools/command_line/command_line.h"

#include <limits.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/text.h"

namespace zelvane::tools {

namespace {

// The first match in table order wins. The pointer leads into line.options, so it holds only while
// that table is unchanged; null means no row has the name.
const Option* optionNamed(const CommandLine& line, std::string_view name) {
  for (const Option& option : line.options)
    for (std::string_view candidate : option.names)
      if (candidate == name) return &option;
  return nullptr;
}

// The reason quotes what was typed, which may hold a line break or a terminal's control
// sequence: shown escaped, it stays the one line it is meant to be.
Parsed error(const std::string& reason) {
  return {Outcome::Error, base::printable(reason)};
}

}  // namespace

// A leading minus is accepted, so "-7" gives -7. A number too large for long fails like any other
// bad text, and the check of stop refuses trailing characters.
std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, value);
  if (text.empty() || failed != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string notAPngName(std::string_view path) {
  // Endings of the picture and document formats people save to.
  constexpr std::array<std::string_view, 32> kOtherFormats = {
      "avif", "bmp", "dib",  "eps", "exr", "gif", "hdr", "heic", "heif", "ico", "jfif",
      "jp2",  "jpe", "jpeg", "jpg", "jxl", "pam", "pbm", "pcx",  "pdf",  "pgm", "pnm",
      "ppm",  "ps",  "psd",  "qoi", "svg", "tga", "tif", "tiff", "webp", "xpm"};
  // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole path is the leaf.
  const std::string_view leaf = path.substr(path.rfind('/') + 1);
  const auto dot = leaf.rfind('.');
  // A leading dot marks a hidden file, not an ending: ".jpg" passes.
  if (dot == std::string_view::npos || dot == 0) return "";
  const std::string_view ending = leaf.substr(dot + 1);
  std::string lower(ending);
  // tolower is undefined for negative values, which a plain char above 0x7F can be.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  // "out." has an empty ending and matches nothing as long as the array's count equals its
  // entries; a spare slot would be an empty string and match it. "a/Photo.JPG" is found as "jpg",
  // and the message suggests "a/Photo.png".
  if (std::find(kOtherFormats.begin(), kOtherFormats.end(), lower) == kOtherFormats.end())
    return "";
  return "'" + std::string(path) + "' would be a PNG file under a ." + std::string(ending) +
         " name; name it " + std::string(path.substr(0, path.size() - ending.size())) + "png";
}

base::Result<long> wholeNumberIn(std::string_view option, std::string_view text, long low,
                                 long high) {
  const std::optional<long> number = wholeNumber(text);
  // Both ends are allowed, and text that is no number gets the same message as one out of range.
  if (!number || *number < low || *number > high)
    return base::failure(std::string(option) + " takes a whole number from " + std::to_string(low) +
                         " to " + std::to_string(high) + ", not '" + std::string(text) + "'");
  return *number;
}

// On failure into keeps what it had; when the option is repeated, the last name stays.
Take takeFileName(std::string& into) {
  return [&into](std::string_view name, std::string_view value) -> base::Status {
    if (value.empty()) return base::failure(std::string(name) + " needs a file name");
    into = value;
    return {};
  };
}

Take takePngName(std::string& into) {
  return [&into](std::string_view name, std::string_view value) -> base::Status {
    if (value.empty()) return base::failure(std::string(name) + " needs a file name");
    if (std::string why = notAPngName(value); !why.empty()) return base::failure(why);
    // Refused before any work: the file system would refuse it only at the end.
    for (std::size_t start = 0; start <= value.size();) {
      // After the last slash find gives npos, which min cuts to the path's length, so the last
      // component is measured too.
      const std::size_t slash = std::min(value.find('/', start), value.size());
      if (slash - start > NAME_MAX)
        return base::failure("cannot write '" + std::string(value) +
                             "': " + std::strerror(ENAMETOOLONG));
      // Past the last component start becomes size + 1, which ends the loop; a trailing slash only
      // adds an empty component.
      start = slash + 1;
    }
    into = value;
    return {};
  };
}

Take takeFlag(bool& into, bool to) {
  return [&into, to](std::string_view, std::string_view) -> base::Status {
    into = to;
    return {};
  };
}

Parsed parseCommandLine(const CommandLine& line, std::span<const std::string_view> arguments) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Only the first "--" is swallowed; a second one is an operand.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    // An empty argument and a lone "-" count as operands. "-5" is looked up as an option unless it
    // follows "--" or is taken as an option's value.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (!line.operand) return error("unexpected argument '" + std::string(argument) + "'");
      if (base::Status taken = line.operand(argument); !taken) return error(taken.error());
      continue;
    }
    // Returns at once, so later arguments are not checked and finish is not called; an error
    // further left has already won.
    if (argument == "--help" || argument == "-h") return {Outcome::Help, {}};
    if (argument == "--version") return {Outcome::Version, {}};

    std::string_view name = argument;
    std::optional<std::string_view> value;
    // Only the first "=" splits, so "--out=a=b" has the value "a=b". Single-dash options are not
    // split: "-o=x" is looked up whole.
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != argument.npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    const Option* option = optionNamed(line, name);
    // A flag written with "=VALUE" is treated as unknown, even "--flag=" with nothing after it.
    if (option == nullptr || (option->value.empty() && value)) {
      if (!line.unknownOption) return error("unknown option '" + std::string(argument) + "'");
      line.unknownOption(argument);
      continue;
    }
    // "--name=" has set an empty value, which differs from no value, so it does not consume the
    // next argument.
    if (!option->value.empty() && !value) {
      // The next argument is taken whatever it looks like, "--" and "--help" included, and
      // advancing i keeps the loop from reading it again.
      if (i + 1 < arguments.size())
        value = arguments[++i];
      else if (line.unknownOption)
        value = std::string_view();
      else
        return error(std::string(name) + " needs a value");
    }
    if (base::Status taken = option->take(name, value.value_or(std::string_view())); !taken)
      return error(taken.error());
  }
  // Runs only after each argument was accepted, so it can judge what was given as a whole.
  if (line.finish)
    if (base::Status finished = line.finish(); !finished) return error(finished.error());
  return {};
}

// Lays the options out in two columns. With "-s, --scale N" (13 characters) as the longest left
// part, "--version" (9) is followed by 6 blanks.
std::string helpText(const CommandLine& line) {
  struct Row {
    std::string left;
    std::string help;
  };
  std::vector<Row> rows;
  for (const Option& option : line.options) {
    std::string left;
    for (std::string_view name : option.names) {
      if (!left.empty()) left += ", ";
      left += name;
    }
    if (!option.value.empty()) left += " " + std::string(option.value);
    rows.push_back({left, option.help});
  }
  rows.push_back({"-h, --help", "show this and stop"});
  rows.push_back({"--version", "show the version and stop"});
  std::size_t width = 0;
  // Measured after the two built-in rows are added: width - left.size() below is unsigned and
  // would wrap for a row longer than width.
  for (const Row& row : rows) width = std::max(width, row.left.size());

  std::string text = std::string(line.usage) + "\n" + std::string(line.about) + "\n";
  for (const Row& row : rows) {
    std::string_view help = row.help;
    std::string left = row.left;
    for (;;) {
      const std::size_t end = help.find('\n');
      text += "  " + left + std::string(width - left.size() + 2, ' ') +
              std::string(help.substr(0, end)) + "\n";
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      // Later lines of a description get an empty left part, so they line up under the first.
      left.clear();
    }
  }
  if (!line.epilogue.empty()) text += "\n" + line.epilogue + "\n";
  return text;
}

std::optional<int> runCommandLine(const CommandLine& line, int argc, char** argv) {
  // Needs argc of at least 1. The views point into argv, which must stay unchanged while they are
  // in use.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const Parsed parsed = parseCommandLine(line, arguments);
  switch (parsed.outcome) {
    case Outcome::Run:
      return std::nullopt;
    case Outcome::Help:
      std::fputs(helpText(line).c_str(), stdout);
      return 0;
    case Outcome::Version:
      // A string_view need not end in a null character, so its length is passed along.
      std::printf("%.*s %s\n", int(line.program.size()), line.program.data(), kVersion);
      return 0;
    case Outcome::Error:
      break;
  }
  // parseCommandLine has escaped the reason already; a second pass would double each
  // backslash of the first.
  std::fprintf(stderr, "%.*s: %s\n%.*s\n", int(line.program.size()), line.program.data(),
               parsed.error.c_str(), int(line.usage.size()), line.usage.data());
  return 2;
}

}  // namespace zelvane::tools
