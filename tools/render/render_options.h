#pragma once
// The command line of zelvane-render.
#include <cstdint>
#include <optional>
#include <string>

#include "pc/display.h"
#include "tools/command_line/command_line.h"

namespace zelvane::tools::render {

inline constexpr const char* kUsage =
    "usage: zelvane-render [--adapter NAME] [--seed N] [--glyphs FILE] [--scale N] [--clean] "
    "[--cross-eyed] [--dpi N] [-o FILE] LETTERS";

struct RenderOptions {
  pc::Adapter adapter = pc::Adapter::VGA;
  std::optional<std::uint16_t> seed;  // the clock's value; none: the real clock
  std::string glyphFile;              // empty: zlvv1.dat in the current directory
  int scale = 1;
  bool clean = false;      // without the done prompt
  bool crossEyed = false;  // the letters in front for crossed eyes
  std::optional<int> dpi;  // the printed density across; none: the pixels' shape alone
  // Empty: stereogram.png, or the first of stereogram-2.png, -3... that is free.
  std::string output;
  // Three slots as the dialog stores them: capitals or spaces.
  std::string letters = "   ";
};

// zelvane-render's command line, each option filling options.
tools::CommandLine renderCommandLine(RenderOptions& options);

}  // namespace zelvane::tools::render
