#pragma once
// The depth picture of a stereogram and the command line of zelvane-reveal.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/png.h"
#include "tools/analysis/depth_map.h"

namespace zelvane::reveal {

inline constexpr const char* kUsage = "usage: zelvane-reveal [--period P] [-o FILE] PICTURE.png";

// Grey by depth: shift `period` dark grey (64), period - 5 white, the shifts between evenly
// graded, nearer than period - 5 white too, farther than period darker; no shift (ambiguous
// or none) black.
platform::IndexedImage depthPicture(const analysis::DepthMap& map,
                                    const analysis::ShiftSearch& search, int period);

struct RevealOptions {
  // None: (width - 1) / 6, the program's maxX / 6; width / 6 except for widths divisible
  // by 6 (720 gives 119).
  std::optional<int> period;
  std::string output;  // empty: PICTURE without ".png", then "-revealed.png"
  std::string input;
};

struct ParsedArguments {
  enum class Outcome { Run, Help, Version, Error } outcome = Outcome::Run;
  RevealOptions options;
  std::string error;
};

ParsedArguments parseRevealArguments(std::span<const std::string_view> arguments);

// "a/b.png" -> "a/b-revealed.png"; a name without ".png" (any case) keeps its whole name.
std::string defaultOutputName(const std::string& input);

}  // namespace zelvane::reveal
