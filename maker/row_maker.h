#pragma once
// One row of a stereogram, from the depth rows it samples to its colours: all of making a
// picture that needs no file and no thread, so that zelvane-make and the page's Make panel
// make the very same pixels.
#include <cstdint>
#include <span>
#include <vector>

#include "maker/geometry.h"
#include "maker/stereo_row.h"
#include "maker/surface.h"

namespace zelvane::maker {

// Where a picture row or column falls in the depth map, for bilinear sampling: between
// source `low` and `low + 1` (clamped), `weight` of the way; outside the map, on the far plane.
struct Sample {
  int low = 0;
  int high = 0;
  float weight = 0;
  bool outside = false;
};
// The source spread over the whole target.
std::vector<Sample> samples(int source, int target);
// A source position every `ratio` target ones, the source starting `offset` target positions in.
std::vector<Sample> samples(int source, int target, double ratio, double offset);

// How a depth map of another shape than the picture's fills it: whole, its shape kept and the
// rest far (contain); filling it, its shape kept and its overflow cut off evenly (cover); or
// stretched to the picture's shape.
enum class Fit { Contain, Cover, Stretch };

// The guide marks: two dots with a light ring, centred far-plane separation apart near the
// top edge.
struct GuideMarks {
  int centreY = 0;
  int radius = 0;  // of the dark dot; the ring adds ringWidth
  int ringWidth = 0;
  int centreX[2] = {0, 0};
};
GuideMarks guideMarks(int width, int height, int separation);

// Rows are linked at this many pixels a picture pixel, so that each link lies within a
// fraction of a pixel of its separation and the depth shows no terraces. Two, by measurement:
// a dome and a ramp read back as closely as at four (within 0.1 pixel), where black and white
// dots at 7680 x 4320 take 1.3 MB to four's 2.2 and half the time.
inline constexpr int kDefaultOversample = 2;
inline constexpr int kMostOversample = 16;

// A texture's width: the far plane's separation in the finer pixels rows are linked in.
int tileWidthFor(const Viewing& viewing, int oversample);

struct RowSettings {
  int width = 0;
  int height = 0;
  Viewing viewing;
  bool farWhite = false;  // white is far instead of near
  bool marks = true;
  std::uint64_t seed = 0;
  int oversample = kDefaultOversample;  // 1 to kMostOversample
  bool freshDots = false;  // each frame its own dots, instead of the same where nothing moves
  Fit fit = Fit::Contain;
};

// What a row is made in, kept from row to row; after makeRow, indices (a paletted surface)
// or pixels hold the row.
struct RowShop {
  RowLinks links;
  std::vector<float> nearness;
  std::vector<float> lowLevels;  // the two depth rows a row samples, as floats
  std::vector<float> highLevels;
  std::vector<std::uint8_t> dots;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> fineIndices;  // the row at oversample pixels a picture pixel
  std::vector<std::uint32_t> finePixels;
};

class RowMaker {
 public:
  RowMaker(const RowSettings& settings, const Surface& surface);

  // The depth map's size, before the first row of a frame.
  void setSource(int sourceWidth, int sourceHeight);
  int sourceWidth() const { return sourceWidth_; }
  const std::vector<Sample>& rows() const { return rows_; }

  // Row y of frame: low and high the depth rows it samples (levels 0 to 65535, the source's
  // width), down the weight between them. Linked at the finer resolution, where a hidden
  // point is found as exactly as at a whole pixel, then brought to the picture's.
  void makeRow(int frame, int y, const std::uint16_t* low, const std::uint16_t* high, float down,
               RowShop& shop) const;

 private:
  template <class Pixel>
  void drawMarks(int y, std::span<Pixel> row, Pixel dark, Pixel light) const;

  RowSettings settings_;
  const Surface& surface_;
  Geometry geometry_;
  Geometry fineGeometry_;  // in the finer pixels the row is linked in
  GuideMarks marks_;
  int pivot_;  // where the surface is seen as it is: between the guide marks
  int sourceWidth_ = 0;
  std::vector<Sample> columns_;
  std::vector<Sample> rows_;
};

}  // namespace zelvane::maker
