#pragma once
// The depth picture of a stereogram and the command line of zelvane-reveal.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/grey_match.h"
#include "analysis/hidden_picture.h"
#include "analysis/separations.h"
#include "files/png/png_read.h"
#include "files/png/png_write.h"
#include "tools/command_line/command_line.h"

namespace zelvane::tools::reveal {

inline constexpr const char* kUsage = "usage: zelvane-reveal [--period P] [-o FILE] PICTURE";

// Grey by depth: the period dark grey (64), the letters' shift white, the shifts between
// evenly graded, beyond the letters white too, on the other side of the period darker; no
// shift (ambiguous or none) black. With nothing found hidden the letters are taken to lie
// at period - 5.
base::IndexedImage depthPicture(const analysis::HiddenPicture& found);

// "period - 5", "period + 5" or "nothing hidden", for messages.
std::string letterDepthName(const analysis::HiddenPicture& found);

// What zelvane-render recorded in the picture's tEXt chunks, where it did.
struct Recorded {
  std::string seed;
  std::string letters;
  std::string adapter;
  int scale = 0;  // 0: not recorded
  // What zelvane-make recorded: its seed, and the separations of its far and near planes.
  std::string makerSeed;
  int farSeparation = 0;  // 0: not recorded
  int nearSeparation = 0;
};
Recorded recordedFacts(const std::vector<base::PngText>& texts);

// The period of the recorded adapter's screen, when the picture is still the size recorded;
// none otherwise, and then the period is found.
std::optional<int> recordedPeriod(const Recorded& recorded, int width, int height);

// The pHYs of the revealed picture: the stereogram's own where it has one; else the 4:3
// shape of a mode Zelvane opens when the picture is one enlarged by a whole number; else
// square pixels, as a screenshot's are.
files::png::PngOptions revealedPngOptions(const files::png::PngInfo& input, int width, int height,
                                          int scale);

// A stereogram whose separation varies across it, read back pixel by pixel.
struct DepthPicture {
  analysis::SeparationMap map;
  // The smallest and the largest separation that enough pixels hold.
  int smallest = 0;
  int largest = 0;
  // Near is the larger separation: the picture is seen with crossed eyes.
  bool crossEyed = false;
  // What told which way it is seen: zelvane-make's notes, what lies around the picture's edges
  // (the far plane), or nothing (then eyes that look through it).
  enum class Seen { ByNotes, ByEdges, Untold } seen = Seen::Untold;
};

// The picture's depths, unless it is one of the program's (program, found in it, accounts
// for all but a few of the pixels that repeat) or an enlarged one, or nothing repeats much.
// Which way it is seen comes from what zelvane-make recorded; else the far plane is taken to
// be what lies around the picture's edges, and with no clear answer eyes that look through it.
std::optional<DepthPicture> findDepthPicture(std::span<const std::uint32_t> colours, int width,
                                             int height,
                                             const std::optional<analysis::HiddenPicture>& program,
                                             const Recorded& recorded);

// Grey by nearness: the farthest separation dark grey (64), the nearest white, those between
// evenly graded, each pixel by its surface's separation to a fraction of a pixel; no
// separation black.
base::IndexedImage depthPicture(const DepthPicture& found);
// Rows [first, end) of that picture, as greys into out, row after row; the map's rows either
// side of them, where it has them, are read as their neighbours.
void depthPictureRows(const DepthPicture& found, int first, int end, std::uint8_t* out);

// "a depth picture, separations 96 to 120, nearest 96 (wall-eyed, as its notes say)", for
// messages.
std::string depthPictureName(const DepthPicture& found);

// What a picture hides, read whichever way reads it: pixel for pixel where its pixels repeat
// exactly, else by the likeness of grey levels (a picture scaled, filtered or compressed); the
// stereogram alone where it is part of a larger picture.
struct Revealed {
  // Something was found: a stereogram, with or without anything hidden in it.
  bool found = false;
  // The picture of depths, the input's size, palette entry i grey i; black outside the
  // stereogram.
  base::IndexedImage picture;
  // What was found, for the message: "scale 1, period 106, letters at period - 5", or
  // "found a stereogram at 437,225, 640 x 452; ..." when it was part of the picture.
  std::string said;
  int groupsScale = 1;  // columns taken together (an integer enlargement), for the pHYs
  // Where nothing was found: what was looked for, and what to try.
  std::string nothing;
};

// period: the strip period given by the user (then only the program's letters are looked for,
// pixel for pixel, as the period says); recorded: what the picture's notes say of it.
Revealed revealPicture(const base::RgbImage& input, const Recorded& recorded,
                       std::optional<int> period);

struct RevealOptions {
  std::optional<int> period;  // in the picture's own pixels; none: found
  std::string output;         // empty: PICTURE without ".png", then "-revealed.png"
  std::string input;
};

// zelvane-reveal's command line, each option filling options; without -o, the output is named
// after the input.
tools::CommandLine revealCommandLine(RevealOptions& options);

// "a/b.png" -> "a/b-revealed.png", and so for ".jpg" and ".jpeg"; a name without one of those
// endings (any case) keeps its whole name.
std::string defaultOutputName(const std::string& input);

}  // namespace zelvane::tools::reveal
