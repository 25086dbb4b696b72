/*
 * Turns one or two neighbouring depth rows into a finished row of picture pixels. setSource has to
 * run first: from the map's size and the fit it works out which source columns and rows each
 * position samples. makeRow then blends these into a nearness for each finer pixel, links and
 * colours the finer pixels, brings them down to picture pixels and draws the guide marks. It is
 * const and keeps its scratch in the caller's RowShop, so threads can share a RowMaker if each has
 * its own shop and none calls setSource meanwhile.
 */
#include "maker/row_maker.h"

#include <algorithm>
#include <cmath>

namespace zelvane::maker {

std::vector<Sample> samples(int source, int target) {
  return samples(source, target, double(source) / target, 0);
}

// Maps pixel centre to pixel centre. With source 4, target 8, ratio 0.5 and offset 0, position 3
// falls at 3.5 * 0.5 - 0.5 = 1.25: low 1, high 2, weight 0.25. Position 7 falls at 3.25 and is
// clamped to 3, where low and high are the same row or column; it is not outside, as the map
// reaches half a pixel past its last centre, to 3.5.
std::vector<Sample> samples(int source, int target, double ratio, double offset) {
  std::vector<Sample> out(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    const double unclamped = (i + 0.5 - offset) * ratio - 0.5;
    const double at = std::clamp(unclamped, 0.0, double(source - 1));
    const int low = std::min(int(at), source - 1);
    out[std::size_t(i)] = {low, std::min(low + 1, source - 1), float(at - low),
                           unclamped < -0.5 || unclamped > source - 0.5};
  }
  return out;
}

// For width 800, height 1000 and separation 160: radius 10, ring 5, centres at 320 and 480, 40
// rows down. The second centre is counted from the first, so an odd separation is kept exactly. A
// very short picture has its marks at half its height.
GuideMarks guideMarks(int width, int height, int separation) {
  GuideMarks marks;
  marks.radius = std::max(2, separation / 16);
  marks.ringWidth = std::max(1, marks.radius / 2);
  marks.centreY = std::min(height / 2, std::max(marks.radius * 3, height / 25));
  marks.centreX[0] = width / 2 - separation / 2;
  marks.centreX[1] = marks.centreX[0] + separation;
  return marks;
}

namespace {

Viewing finer(Viewing viewing, int oversample) {
  viewing.dpi *= oversample;
  return viewing;
}

// A picture pixel from its `oversample` finer ones: their mean where the surface blends, the
// middle one's colour where it keeps crisp dots.
void bringDown(std::span<const std::uint8_t> fine, int oversample, bool blends,
               std::span<std::uint8_t> out) {
  const std::uint8_t* from = fine.data();
  if (!blends) {
    for (std::size_t x = 0; x < out.size(); ++x) out[x] = from[x * oversample + oversample / 2];
    return;
  }
  for (std::size_t x = 0; x < out.size(); ++x, from += oversample) {
    // Starting from half the divisor rounds to nearest: four values adding up to 10 give 12 / 4 =
    // 3. These are palette indices, so the mean is one of indices, not of colours.
    int sum = oversample / 2;
    for (int i = 0; i < oversample; ++i) sum += from[i];
    out[x] = std::uint8_t(sum / oversample);
  }
}

void bringDown(std::span<const std::uint32_t> fine, int oversample, std::span<std::uint32_t> out) {
  const std::uint32_t* from = fine.data();
  for (std::size_t x = 0; x < out.size(); ++x, from += oversample) {
    std::uint32_t r = std::uint32_t(oversample / 2), g = r, b = r;
    for (int i = 0; i < oversample; ++i) {
      r += from[i] >> 16 & 0xFF;
      g += from[i] >> 8 & 0xFF;
      b += from[i] & 0xFF;
    }
    const auto n = std::uint32_t(oversample);
    out[x] = (r / n) << 16 | (g / n) << 8 | b / n;
  }
}

}  // namespace

// Uses the same finer viewing as fineGeometry_, so that tile and links are measured in the same
// pixels.
int tileWidthFor(const Viewing& viewing, int oversample) {
  return Geometry(finer(viewing, oversample)).farSeparation();
}

// marks_ and pivot_ read geometry_, so the class has to declare it before them. pivot_ is the left
// mark's centre, in picture pixels.
RowMaker::RowMaker(const RowSettings& settings, const Surface& surface)
    : settings_(settings),
      surface_(surface),
      geometry_(settings.viewing),
      fineGeometry_(finer(settings.viewing, settings.oversample)),
      marks_(guideMarks(settings.width, settings.height, geometry_.farSeparation())),
      pivot_(settings.width / 2 - geometry_.farSeparation() / 2) {}

void RowMaker::setSource(int sourceWidth, int sourceHeight) {
  sourceWidth_ = sourceWidth;
  const int oversample = settings_.oversample;
  const double across = double(sourceWidth) / settings_.width;
  const double down = double(sourceHeight) / settings_.height;
  // Source pixels per picture pixel. A 1000 by 1000 map in a 2000 by 1000 picture has across 0.5
  // and down 1. Contain takes 1 and leaves 500 columns outside on either side; Cover takes 0.5 and
  // cuts 250 source rows at top and bottom. Stretch's 0 is never divided by, as both axes then
  // take the plain samples().
  const double ratio = settings_.fit == Fit::Contain ? std::max(across, down)
                       : settings_.fit == Fit::Cover ? std::min(across, down)
                                                     : 0;
  // An axis the map fills exactly is spread over it as a stretched one is.
  const bool stretchAcross = settings_.fit == Fit::Stretch || ratio == across;
  // Comparing doubles exactly works here, as ratio is a copy of across or down.
  const bool stretchDown = settings_.fit == Fit::Stretch || ratio == down;
  // Columns are sampled per finer pixel, so ratio and offset are rescaled; rows stay at picture
  // resolution.
  columns_ = stretchAcross ? samples(sourceWidth, settings_.width * oversample)
                           : samples(sourceWidth, settings_.width * oversample, ratio / oversample,
                                     (settings_.width - sourceWidth / ratio) / 2 * oversample);
  rows_ = stretchDown ? samples(sourceHeight, settings_.height)
                      : samples(sourceHeight, settings_.height, ratio,
                                (settings_.height - sourceHeight / ratio) / 2);
}

void RowMaker::makeRow(int frame, int y, const std::uint16_t* low, const std::uint16_t* high,
                       float down, RowShop& shop) const {
  const int width = settings_.width;
  const int oversample = settings_.oversample;
  const int fine = width * oversample;
  // The shop's buffers keep their capacity and old contents from row to row, so each element used
  // has to be written anew.
  shop.nearness.resize(std::size_t(fine));
  const float toNearness = 1.0f / 65535.0f;
  if (rows_[std::size_t(y)].outside) {
    std::fill(shop.nearness.begin(), shop.nearness.end(), 0.0f);
  } else if (sourceWidth_ == fine && down == 0.0f) {
    // The depth map at the row's own size: no sampling to do.
    for (int x = 0; x < fine; ++x) {
      const float level = float(low[x]) * toNearness;
      shop.nearness[std::size_t(x)] = settings_.farWhite ? 1.0f - level : level;
    }
  } else {
    // Each level converted once, not at every fine pixel that samples it; where the row
    // lies on one depth row, the other adds exactly nothing and is skipped.
    const std::size_t source = std::size_t(sourceWidth_);
    const bool oneRow = down == 0.0f || low == high;
    shop.lowLevels.resize(source);
    for (std::size_t i = 0; i < source; ++i) shop.lowLevels[i] = float(low[i]);
    if (!oneRow) {
      shop.highLevels.resize(source);
      for (std::size_t i = 0; i < source; ++i) shop.highLevels[i] = float(high[i]);
    }
    const float* a = shop.lowLevels.data();
    // With oneRow this may be null or hold an earlier row's levels, so the loop must not read
    // through it.
    const float* b = shop.highLevels.data();
    const Sample* columns = columns_.data();
    const bool farWhite = settings_.farWhite;
    float* out = shop.nearness.data();
    for (int x = 0; x < fine; ++x) {
      const Sample& c = columns[x];
      const float top = a[c.low] + (a[c.high] - a[c.low]) * c.weight;
      float level;
      if (oneRow) {
        level = top * toNearness;
      } else {
        const float bottom = b[c.low] + (b[c.high] - b[c.low]) * c.weight;
        level = (top + (bottom - top) * down) * toNearness;
      }
      // Outside is tested before the flip: beyond the map is far, whichever way white runs.
      out[x] = c.outside ? 0.0f : farWhite ? 1.0f - level : level;
    }
  }
  linkRow(shop.nearness, y, fineGeometry_, shop.links);
  if (surface_.paletted()) {
    shop.indices.resize(std::size_t(width));
    if (surface_.isRandom()) {
      // Steady dots: the same for every frame, so that only what moves changes.
      shop.dots.resize(std::size_t(fine));
      // Built afresh from seed, frame and row, with nothing carried over from another row, so
      // bands can be made in any order.
      RowRandom random(settings_.seed, settings_.freshDots ? frame : 0, y);
      surface_.randomDots(random, oversample, shop.dots);
    }
    if (oversample == 1) {
      surface_.colourRow(shop.links, y, 1, pivot_, shop.dots, shop.indices);
    } else {
      shop.fineIndices.resize(std::size_t(fine));
      surface_.colourRow(shop.links, y, oversample, pivot_, shop.dots, shop.fineIndices);
      bringDown(shop.fineIndices, oversample, surface_.blends(), shop.indices);
    }
    // Drawn after bringing down, so the marks keep their exact colours and picture-pixel sizes.
    if (settings_.marks)
      drawMarks(y, std::span<std::uint8_t>(shop.indices), std::uint8_t(surface_.darkest()),
                std::uint8_t(surface_.lightest()));
  } else {
    shop.pixels.resize(std::size_t(width));
    if (oversample == 1) {
      surface_.colourRow(shop.links, y, 1, pivot_, shop.pixels);
    } else {
      shop.finePixels.resize(std::size_t(fine));
      surface_.colourRow(shop.links, y, oversample, pivot_, shop.finePixels);
      bringDown(shop.finePixels, oversample, shop.pixels);
    }
    if (settings_.marks)
      drawMarks(y, std::span<std::uint32_t>(shop.pixels), surface_.darkest(), surface_.lightest());
  }
}

// Draws row y's slice of both marks, a dark disc in a light ring. With radius 10 and ring 5, at dy
// 12 the outer disc has reach 225 - 144 = 81, so 9 pixels either side of the centre, and the inner
// disc none.
template <class Pixel>
void RowMaker::drawMarks(int y, std::span<Pixel> row, Pixel dark, Pixel light) const {
  const int outer = marks_.radius + marks_.ringWidth;
  const int dy = y - marks_.centreY;
  if (dy < -outer || dy > outer) return;
  for (const int centre : marks_.centreX) {
    auto fill = [&](int radius, Pixel colour) {
      const int reach = radius * radius - dy * dy;
      if (reach < 0) return;
      const int half = int(std::sqrt(double(reach)));
      // A mark may run past the sides of a narrow picture.
      const int from = std::max(0, centre - half);
      const int to = std::min(int(row.size()) - 1, centre + half);
      for (int x = from; x <= to; ++x) row[std::size_t(x)] = colour;
    };
    // Light first: the larger disc would cover the dark one.
    fill(outer, light);
    fill(marks_.radius, dark);
  }
}

}  // namespace zelvane::maker
