#pragma once
// The depth picture of a stereogram and the command line of zelvane-reveal.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/png.h"
#include "platform/reveal/hidden_picture.h"

namespace zelvane::reveal {

inline constexpr const char* kUsage = "usage: zelvane-reveal [--period P] [-o FILE] PICTURE.png";

// Grey by depth: the period dark grey (64), the letters' shift white, the shifts between
// evenly graded, beyond the letters white too, on the other side of the period darker; no
// shift (ambiguous or none) black. With nothing found hidden the letters are taken to lie
// at period - 5.
platform::IndexedImage depthPicture(const analysis::HiddenPicture& found);

// "period - 5", "period + 5" or "nothing hidden", for messages.
std::string letterDepthName(const analysis::HiddenPicture& found);

struct RevealOptions {
  std::optional<int> period;  // in the picture's own pixels; none: found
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
