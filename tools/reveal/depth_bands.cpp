#include "tools/reveal/depth_bands.h"

#include <algorithm>
#include <vector>

#include "files/png/png_read.h"
#include "tools/reveal/picture_read.h"

namespace zelvane::tools::reveal {

namespace {

// Rows a band: enough for every core to have a share of each.
constexpr int kBandRows = 256;
// The rows the first reading looks at, spread over the picture.
constexpr int kSurveyRows = 512;

}  // namespace

std::optional<BandedDepth> surveyDepthInBands(const std::string& path, const Recorded& recorded) {
  if (recorded.farSeparation == 0 || !recorded.letters.empty()) return std::nullopt;
  files::png::PngRowReader reader;
  if (!reader.open(path, files::png::PngRowReader::Rows::Rgb8, kRevealLimits)) return std::nullopt;
  BandedDepth depth;
  depth.width = reader.width();
  depth.height = reader.height();
  constexpr int kMargin = 3;
  const int smallest = std::min(recorded.farSeparation, recorded.nearSeparation);
  const int largest = std::max(recorded.farSeparation, recorded.nearSeparation);
  if (largest + kMargin >= depth.width) return std::nullopt;
  depth.range = {std::max(2, smallest - kMargin), largest + kMargin};
  const int step = std::max(1, depth.height / kSurveyRows);
  std::vector<std::uint32_t> row(std::size_t(depth.width));
  std::vector<std::uint32_t> sampled;
  for (int y = 0; y < depth.height; ++y) {
    if (!reader.readRow(row)) return std::nullopt;
    if (y % step == step / 2) sampled.insert(sampled.end(), row.begin(), row.end());
  }
  const int rows = int(sampled.size() / std::size_t(depth.width));
  const analysis::SeparationMap map =
      analysis::readSeparations(sampled, depth.width, rows, depth.range);
  // As a picture read whole is judged: enough pixels read, and the separations a two-hundredth
  // of them hold.
  const std::vector<long> counts = analysis::separationCounts(map);
  long read = 0;
  for (std::size_t s = 1; s < counts.size(); ++s) read += counts[s];
  if (read < std::max(100L, long(depth.width) * rows / 20)) return std::nullopt;
  const long enough = std::max(3L, read / 200);
  for (std::size_t s = 1; s < counts.size(); ++s) {
    if (counts[s] < enough) continue;
    if (depth.found.smallest == 0) depth.found.smallest = int(s);
    depth.found.largest = int(s);
  }
  if (depth.found.smallest == 0) return std::nullopt;
  depth.found.crossEyed = recorded.nearSeparation > recorded.farSeparation;
  depth.found.seen = DepthPicture::Seen::ByNotes;
  return depth;
}

base::Status readDepthInBands(
    const std::string& path, const BandedDepth& depth,
    const std::function<base::Status(std::span<const std::uint8_t>, int)>& band) {
  files::png::PngRowReader reader;
  if (base::Status opened = reader.open(path, files::png::PngRowReader::Rows::Rgb8, kRevealLimits);
      !opened)
    return opened;
  const int w = depth.width;
  // The band's rows with one more either side, whose separations its greys look at.
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> greys;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
  DepthPicture found = depth.found;
  int read = 0;  // rows read from the file so far
  for (int top = 0; top < depth.height; top += kBandRows) {
    const int end = std::min(depth.height, top + kBandRows);
    const int first = std::max(0, top - 1);
    const int last = std::min(depth.height, end + 1);
    // Keep what the last band read of this one's rows, then read on.
    const int kept = read - first;
    if (kept > 0)
      colours.erase(colours.begin(), colours.end() - std::ptrdiff_t(kept) * w);
    else
      colours.clear();
    for (; read < last; ++read) {
      if (base::Status got = reader.readRow(row); !got) return got;
      colours.insert(colours.end(), row.begin(), row.end());
    }
    found.map = analysis::readSeparations(colours, w, last - first, depth.range);
    greys.resize(std::size_t(end - top) * w);
    depthPictureRows(found, top - first, end - first, greys.data());
    if (base::Status handed = band(greys, end - top); !handed) return handed;
  }
  return {};
}

}  // namespace zelvane::tools::reveal
