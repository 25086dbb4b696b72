#pragma once
// The tools' command lines, each one table: a row an option, with its names, the value it
// takes, its line of help and what it does with the value. Operands, "--", "--help"/"-h" and
// "--version" are the same for every tool, and so are the help, version and error they print.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelvane::tools {

inline constexpr const char* kVersion = ZELVANE_VERSION;

// Whole decimal numbers only: "7x", "+7", " 7" and "0x7" are not numbers here.
std::optional<long> wholeNumber(std::string_view text);
// A whole number from low to high, else the reason naming the option: "--scale takes a whole
// number from 1 to 8, not 'x'".
base::Result<long> wholeNumberIn(std::string_view option, std::string_view text, long low,
                                 long high);

// Why a tool that writes PNG files refuses path: its ending names another format (out.jpg),
// which a viewer would believe. Empty when it ends in .png or names no format.
std::string notAPngName(std::string_view path);

// Takes the value (empty for a flag) of an option as it was named; the reason on failure is
// one line naming the option.
using Take = std::function<base::Status(std::string_view name, std::string_view value)>;

struct Option {
  std::vector<std::string_view> names;  // as typed and as the help lists them: {"-o", "--output"}
  std::string_view value;               // what the value is called in the help ("FILE"); empty
                                        // for a flag, which takes none
  std::string help;                     // its description, lines joined by '\n'
  Take take;
};

// The takers the tools' tables share. A file name into `into`; an empty one is refused.
Take takeFileName(std::string& into);
// A PNG to write: also refused where notAPngName refuses it.
Take takePngName(std::string& into);
// A flag: sets into to `to`.
Take takeFlag(bool& into, bool to = true);
// A whole number from low to high (wholeNumberIn, naming option) handed to store.
template <typename Store>
Take takeWholeNumber(std::string_view option, long low, long high, Store store) {
  return [=](std::string_view, std::string_view value) -> base::Status {
    const base::Result<long> n = wholeNumberIn(option, value, low, high);
    if (!n) return base::failure(n.error());
    store(*n);
    return {};
  };
}

struct CommandLine {
  std::string_view program;  // "zelvane-render"
  std::string_view usage;    // "usage: zelvane-render [--seed N] ... LETTERS"
  std::string about;         // what the tool does, for --help, lines joined by '\n'
  std::vector<Option> options;
  // Each operand, in order; null where the tool takes none.
  std::function<base::Status(std::string_view operand)> operand;
  // After the last argument: what must have been given.
  std::function<base::Status()> finish;
  // Where set, an option the table does not know (or a flag given a value) is handed to it and
  // the parse goes on, and a value missing at the end is taken as empty: for zelvane itself,
  // which has always run whatever its arguments.
  std::function<void(std::string_view argument)> unknownOption;
  // After the options in the help: the environment and files the tool reads, say.
  std::string epilogue;
};

enum class Outcome { Run, Help, Version, Error };
struct Parsed {
  Outcome outcome = Outcome::Run;
  std::string error;  // one line, escaped (base::printable), without the program name, when Error
};

// The arguments after the program name, through the table. A value comes as "--name VALUE",
// "--name=VALUE" or "-o VALUE".
Parsed parseCommandLine(const CommandLine& line, std::span<const std::string_view> arguments);

// The usage, what the tool does and a line or more an option, help and version included.
std::string helpText(const CommandLine& line);

// For a tool's main: parses argv, prints the help or the version (status 0) or the error and
// the usage on standard error (status 2); nothing and none when the tool is to run.
std::optional<int> runCommandLine(const CommandLine& line, int argc, char** argv);

}  // namespace zelvane::tools
