#pragma once
// The command line of the tools: operands, "--", "--help"/"-h", "--version", flags, and options
// whose value comes as "--name VALUE", "--name=VALUE" or "-o VALUE".
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::tools {

inline constexpr const char* kVersion = ZELVANE_VERSION;

// Whole decimal numbers only: "7x", "+7", " 7" and "0x7" are not numbers here.
std::optional<long> wholeNumber(std::string_view text);

class ArgumentReader {
 public:
  enum class Kind { Operand, Help, Version, Flag, Option, Error };
  struct Item {
    Kind kind;
    std::string_view name;   // Flag, Option: the option as written, without "=VALUE"
    std::string_view value;  // Operand: the argument; Option: its value
    std::string error;       // Error: one line, without the program name
  };

  // The name lists are copied: callers pass them as temporaries.
  ArgumentReader(std::span<const std::string_view> arguments,
                 std::initializer_list<std::string_view> flags,
                 std::initializer_list<std::string_view> valued)
      : arguments_(arguments), flags_(flags), valued_(valued) {}

  // The next item into item; false once the arguments are used up.
  bool next(Item& item);

 private:
  static bool among(const std::vector<std::string_view>& names, std::string_view name);

  std::span<const std::string_view> arguments_;
  std::vector<std::string_view> flags_;
  std::vector<std::string_view> valued_;
  std::size_t next_ = 0;
  bool optionsEnded_ = false;
};

}  // namespace zelvane::tools
