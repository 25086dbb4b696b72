#pragma once
// The command line of zelvane-make.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maker/geometry.h"
#include "maker/model_depth.h"
#include "maker/row_maker.h"
#include "maker/surface.h"
#include "tools/command_line/command_line.h"

namespace zelvane::tools::make {

inline constexpr const char* kUsage =
    "usage: zelvane-make [--depth FILE]... [--far-white] [--text TEXT [--font FILE] "
    "[--text-size PX]] "
    "[--model FILE [--view YAW,PITCH] [--perspective DEG] [--depth-range] [--turn N] "
    "[--save-depth FILE]] "
    "[--size WxH] [--fit contain|cover|stretch] [--dpi N] [--eyes MM] [--depth-of-field F] [--dots "
    "bw|grey|colour] "
    "[--texture FILE] [--cross-eyed] [--no-marks] [--seed N] [--frame-ms N] [--fresh-dots] "
    "[--oversample N] [--threads N] "
    "-o OUT.png";

struct MakeOptions {
  std::vector<std::string> depthFiles;  // one frame each
  bool farWhite = false;
  std::optional<std::string> text;  // lines split at '\n', the escapes read
  std::string font;                 // empty: the default font
  int textSize = 0;                 // pixels; 0: as large as fits
  std::string model;
  maker::ModelView view;
  bool viewGiven = false;
  std::string saveDepth;  // the model's depth as a 16-bit PNG, when given
  std::optional<int> width, height;
  maker::Fit fit = maker::Fit::Contain;
  maker::Viewing viewing;
  maker::Dots dots = maker::Dots::BlackWhite;
  std::string texture;
  bool marks = true;
  std::optional<std::uint32_t> seed;  // none: a fresh one, printed
  int frameMs = 100;
  bool freshDots = false;
  int oversample = maker::kDefaultOversample;
  int threads = 0;
  std::string output;
};

// zelvane-make's command line, each option filling options; finish checks they fit together.
tools::CommandLine makeCommandLine(MakeOptions& options);

// The options again as a command line that makes the same picture, for the picture's notes.
std::string describeOptions(const MakeOptions& options, std::uint32_t seed, int width, int height);

}  // namespace zelvane::tools::make
