#pragma once
// The depth picture of a stereogram and the command line of zelvane-reveal.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/hidden_picture.h"
#include "files/png_read.h"
#include "files/png_write.h"
#include "tools/common/command_line.h"

namespace zelvane::reveal {

inline constexpr const char* kUsage = "usage: zelvane-reveal [--period P] [-o FILE] PICTURE.png";

// Grey by depth: the period dark grey (64), the letters' shift white, the shifts between
// evenly graded, beyond the letters white too, on the other side of the period darker; no
// shift (ambiguous or none) black. With nothing found hidden the letters are taken to lie
// at period - 5.
platform::IndexedImage depthPicture(const analysis::HiddenPicture& found);

// "period - 5", "period + 5" or "nothing hidden", for messages.
std::string letterDepthName(const analysis::HiddenPicture& found);

// What zelvane-render recorded in the picture's tEXt chunks, where it did.
struct Recorded {
  std::string seed;
  std::string letters;
  std::string adapter;
  int scale = 0;  // 0: not recorded
};
Recorded recordedFacts(const std::vector<platform::PngText>& texts);

// The period of the recorded adapter's screen, when the picture is still the size recorded;
// none otherwise, and then the period is found.
std::optional<int> recordedPeriod(const Recorded& recorded, int width, int height);

// The pHYs of the revealed picture: the stereogram's own where it has one; else the 4:3
// shape of a mode Zelvane opens when the picture is one enlarged by a whole number; else
// square pixels, as a screenshot's are.
platform::PngOptions revealedPngOptions(const platform::PngInfo& input, int width, int height,
                                        int scale);

struct RevealOptions {
  std::optional<int> period;  // in the picture's own pixels; none: found
  std::string output;         // empty: PICTURE without ".png", then "-revealed.png"
  std::string input;
};

// zelvane-reveal's command line, each option filling options; without -o, the output is named
// after the input.
tools::CommandLine revealCommandLine(RevealOptions& options);

// "a/b.png" -> "a/b-revealed.png"; a name without ".png" (any case) keeps its whole name.
std::string defaultOutputName(const std::string& input);

}  // namespace zelvane::reveal
