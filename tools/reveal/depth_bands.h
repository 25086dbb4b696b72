#pragma once
// zelvane-make's pictures read a band of rows at a time, so that an 8K picture or a taller one
// costs the memory of its width: its notes give the separations to look for, and the file is
// read twice, once for the separations that enough pixels hold and once for the picture.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "tools/reveal/reveal.h"

namespace zelvane::tools::reveal {

struct BandedDepth {
  int width = 0;
  int height = 0;
  analysis::SeparationRange range;
  DepthPicture found;  // its smallest, largest and crossEyed; the map stays empty
};

// The first reading, of rows spread over the picture. None when the notes give no separations,
// the file cannot be read a row at a time, or too few pixels are found at them: the picture
// is then read whole.
std::optional<BandedDepth> surveyDepthInBands(const std::string& path, const Recorded& recorded);

// The second: each band's greys, rows from the top, handed to band (rows, how many).
base::Status readDepthInBands(
    const std::string& path, const BandedDepth& depth,
    const std::function<base::Status(std::span<const std::uint8_t>, int)>& band);

}  // namespace zelvane::tools::reveal
