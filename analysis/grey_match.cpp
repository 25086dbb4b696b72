#include "analysis/grey_match.h"

#include <algorithm>
#include <cmath>

#include "analysis/bands.h"

namespace zelvane::analysis {

namespace {

constexpr int kSmallestPeriod = 8;
// A window this much alike at some shift is taken to repeat there.
constexpr float kAlike = 0.6f;
// Windows flatter than this (grey levels, as a standard deviation) say nothing.
constexpr double kFlat = 2.0;

// Sums over columns of a few rows, and running sums along the row, for windows' correlations.
struct RowSums {
  std::vector<std::int64_t> grey, square, cross;  // running sums, one longer than the row
  std::vector<std::int32_t> column;
};

// Running sums of the grey levels and their squares over rows [top, bottom].
void sumRows(const GreyPicture& picture, int top, int bottom, RowSums& sums) {
  const int w = picture.width;
  sums.grey.assign(std::size_t(w) + 1, 0);
  sums.square.assign(std::size_t(w) + 1, 0);
  for (int x = 0; x < w; ++x) {
    std::int64_t g = 0, s = 0;
    for (int y = top; y <= bottom; ++y) {
      const int v = picture.row(y)[x];
      g += v;
      s += v * v;
    }
    sums.grey[x + 1] = sums.grey[x] + g;
    sums.square[x + 1] = sums.square[x] + s;
  }
}

struct RowBest {
  std::vector<float> score, shift, left, right, previous;
  std::vector<int> at;
};

// For each column x of the rows [top, bottom], the shift from smallest to largest at which the
// window about x is most like the window about x + shift, to a fraction of a pixel (0 where no
// window is alike enough), and how alike, into shift and score.
void bestShifts(const GreyPicture& picture, int top, int bottom, int smallest, int largest,
                int reach, RowSums& sums, RowBest& best) {
  const int w = picture.width;
  best.score.assign(w, -2.0f);
  best.shift.assign(w, 0.0f);
  best.left.assign(w, -2.0f);
  best.right.assign(w, -2.0f);
  best.previous.assign(w, -2.0f);
  best.at.assign(w, 0);
  if (largest < smallest || smallest < 1) return;
  sumRows(picture, top, bottom, sums);
  const double n = double(2 * reach + 1) * (bottom - top + 1);
  const double flat = kFlat * kFlat * n;
  sums.cross.assign(std::size_t(w) + 1, 0);
  sums.column.resize(w);
  for (int d = smallest; d <= largest; ++d) {
    const int columns = w - d;
    if (columns < 2 * reach + 1) break;
    std::fill(sums.column.begin(), sums.column.begin() + columns, 0);
    for (int y = top; y <= bottom; ++y) {
      const std::uint8_t* row = picture.row(y);
      for (int x = 0; x < columns; ++x) sums.column[x] += int(row[x]) * int(row[x + d]);
    }
    for (int x = 0; x < columns; ++x) sums.cross[x + 1] = sums.cross[x] + sums.column[x];
    for (int x = reach; x + reach < columns; ++x) {
      const int from = x - reach;
      const int to = x + reach + 1;
      const double a = double(sums.grey[to] - sums.grey[from]);
      const double aa = double(sums.square[to] - sums.square[from]);
      const double b = double(sums.grey[to + d] - sums.grey[from + d]);
      const double bb = double(sums.square[to + d] - sums.square[from + d]);
      const double ab = double(sums.cross[to] - sums.cross[from]);
      const double va = aa - a * a / n;
      const double vb = bb - b * b / n;
      float score = -1.0f;
      if (va > flat && vb > flat) score = float((ab - a * b / n) / std::sqrt(va * vb));
      if (score > best.score[x]) {
        best.score[x] = score;
        best.at[x] = d;
        best.left[x] = d > smallest ? best.previous[x] : -2.0f;
        best.right[x] = -2.0f;
      } else if (best.at[x] == d - 1) {
        best.right[x] = score;
      }
      best.previous[x] = score;
    }
  }
  for (int x = 0; x < w; ++x) {
    if (best.score[x] < kAlike) continue;
    double shift = best.at[x];
    const double l = best.left[x], c = best.score[x], r = best.right[x];
    // A parabola through the best and its neighbours puts the peak between whole shifts.
    if (l > -2 && r > -2) {
      const double curve = l - 2 * c + r;
      if (curve < 0) shift += std::clamp(0.5 * (l - r) / curve, -0.5, 0.5);
    }
    best.shift[x] = float(shift);
  }
}

}  // namespace

GreyPicture greyOf(std::span<const std::uint32_t> colours, int width, int height) {
  GreyPicture grey;
  if (width < 1 || height < 1 || colours.size() < std::size_t(width) * height) return grey;
  grey.width = width;
  grey.height = height;
  grey.values.resize(std::size_t(width) * height);
  for (std::size_t i = 0; i < grey.values.size(); ++i) {
    const std::uint32_t c = colours[i];
    grey.values[i] =
        std::uint8_t((77 * (c >> 16 & 0xFF) + 150 * (c >> 8 & 0xFF) + 29 * (c & 0xFF) + 128) >> 8);
  }
  return grey;
}

std::optional<StripPeriod> findStripPeriod(const GreyPicture& picture) {
  const int w = picture.width;
  const int lo = kSmallestPeriod;
  const int hi = w / 2;
  if (hi < lo + 2 || picture.height < 1) return std::nullopt;
  // Each row less its local mean, so that shading and flat areas weigh nothing; then each
  // shift's correlation summed over rows spread over the picture, a few hundred million
  // products at most.
  constexpr double kWork = 4e8;
  const int rows =
      std::clamp(int(kWork / (double(w) * (hi + 1))), 1, std::min(picture.height, 480));
  const int rowStep = std::max(1, picture.height / rows);
  std::vector<int> sampled;
  for (int y = rowStep / 2; y < picture.height; y += rowStep) sampled.push_back(y);
  struct Sums {
    std::vector<double> cross, left, right;
  };
  std::vector<Sums> bands(kMostBands,
                          Sums{std::vector<double>(hi + 1, 0.0), std::vector<double>(hi + 1, 0.0),
                               std::vector<double>(hi + 1, 0.0)});
  const int used = inBands(
      int(sampled.size()),
      [&](int first, int end, int band) {
        constexpr int kMeanReach = 8;
        std::vector<double> h(w), running(std::size_t(w) + 1);
        Sums& sums = bands[band];
        for (int i = first; i < end; ++i) {
          const std::uint8_t* row = picture.row(sampled[i]);
          running[0] = 0;
          for (int x = 0; x < w; ++x) running[x + 1] = running[x] + row[x];
          for (int x = 0; x < w; ++x) {
            const int from = std::max(0, x - kMeanReach);
            const int to = std::min(w, x + kMeanReach + 1);
            h[x] = row[x] - (running[to] - running[from]) / (to - from);
          }
          for (int d = 1; d <= hi; ++d) {
            double c = 0, l = 0, r = 0;
            for (int x = 0; x + d < w; ++x) {
              c += h[x] * h[x + d];
              l += h[x] * h[x];
              r += h[x + d] * h[x + d];
            }
            sums.cross[d] += c;
            sums.left[d] += l;
            sums.right[d] += r;
          }
        }
      },
      1);
  std::vector<double> likeness(hi + 1, 0.0);
  for (int d = 1; d <= hi; ++d) {
    double c = 0, l = 0, r = 0;
    for (int b = 0; b < used; ++b) {
      c += bands[b].cross[d];
      l += bands[b].left[d];
      r += bands[b].right[d];
    }
    likeness[d] = l > 0 && r > 0 ? c / std::sqrt(l * r) : 0.0;
  }
  // What chance gives: the shifts' spread about their middle value.
  std::vector<double> around(likeness.begin() + lo, likeness.end());
  std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
  const double middle = around[around.size() / 2];
  for (double& a : around) a = std::abs(a - middle);
  std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
  const double spread = std::max(around[around.size() / 2], 1e-4);
  const int best = int(std::max_element(likeness.begin() + lo, likeness.end()) - likeness.begin());
  if (likeness[best] < 0.08 || likeness[best] - middle < 12 * spread) return std::nullopt;
  // Multiples of the period repeat too, a little less well: the smallest peak nearly as high.
  int period = best;
  for (int d = lo + 1; d < best; ++d)
    if (likeness[d] >= 0.7 * likeness[best] && likeness[d] >= likeness[d - 1] &&
        likeness[d] >= likeness[d + 1]) {
      period = d;
      break;
    }
  StripPeriod found;
  found.likeness = likeness[period];
  found.period = period;
  if (period > lo && period < hi) {
    const double l = likeness[period - 1], c = likeness[period], r = likeness[period + 1];
    const double curve = l - 2 * c + r;
    if (curve < 0) found.period += std::clamp(0.5 * (l - r) / curve, -0.5, 0.5);
  }
  // Where the likeness of near neighbours falls to a half, halfway across a dot.
  double previous = 1.0;
  for (int d = 1; d < lo; ++d) {
    if (likeness[d] < 0.5) {
      found.dotWidth = 2 * ((d - 1) + (previous - 0.5) / (previous - likeness[d]));
      break;
    }
    previous = likeness[d];
  }
  found.dotWidth = std::max(found.dotWidth, 1.0);
  return found;
}

std::optional<Region> findRepeatingRegion(const GreyPicture& picture, const StripPeriod& period) {
  const int w = picture.width;
  const int h = picture.height;
  const int smallest = std::max(kSmallestPeriod, int(std::floor(period.period * 0.7)));
  const int largest = std::min(w - 1, int(std::ceil(period.period * 1.3)));
  const int reach = std::max(6, int(std::lround(3 * period.dotWidth)));
  if (largest < smallest || h < 3) return std::nullopt;
  // Every few rows, which pixels repeat; the region's rows and columns are those where many do.
  const int rowStep = std::max(1, h / 300);
  std::vector<int> sampled;
  for (int y = 1; y + 1 < h; y += rowStep) sampled.push_back(y);
  std::vector<std::uint8_t> alike(sampled.size() * std::size_t(w), 0);
  inBands(
      int(sampled.size()),
      [&](int first, int end, int) {
        RowSums sums;
        RowBest best;
        for (int i = first; i < end; ++i) {
          bestShifts(picture, sampled[i] - 1, sampled[i] + 1, smallest, largest, reach, sums, best);
          // A pixel that repeats and its partner are both the stereogram's.
          std::uint8_t* row = alike.data() + std::size_t(i) * w;
          for (int x = 0; x < w; ++x)
            if (best.shift[x] != 0.0f) {
              row[x] = 1;
              row[std::min(w - 1, x + int(std::lround(best.shift[x])))] = 1;
            }
        }
      },
      4);
  // The longest run of entries at least half the most, allowing short gaps (a row of one
  // colour, a letter's edge).
  auto longestRun = [](const std::vector<long>& counts, int gap) -> std::pair<int, int> {
    const long most = *std::max_element(counts.begin(), counts.end());
    if (most <= 0) return {0, -1};
    int bestFirst = 0, bestLast = -1, first = -1, last = -1;
    for (int i = 0; i < int(counts.size()); ++i) {
      if (2 * counts[i] < most) continue;
      if (first < 0 || i - last > gap) first = i;
      last = i;
      if (last - first > bestLast - bestFirst) {
        bestFirst = first;
        bestLast = last;
      }
    }
    return {bestFirst, bestLast};
  };
  std::vector<long> perRow(sampled.size(), 0);
  for (std::size_t i = 0; i < sampled.size(); ++i)
    for (int x = 0; x < w; ++x) perRow[i] += alike[i * w + x];
  const auto [firstRow, lastRow] = longestRun(perRow, std::max(2, 12 / rowStep));
  if (lastRow < firstRow) return std::nullopt;
  std::vector<long> perColumn(w, 0);
  for (int i = firstRow; i <= lastRow; ++i)
    for (int x = 0; x < w; ++x) perColumn[x] += alike[std::size_t(i) * w + x];
  const auto [firstColumn, lastColumn] = longestRun(perColumn, 2 * reach);
  if (lastColumn < firstColumn) return std::nullopt;
  // The first and last columns have no whole window and are never judged; at the picture's
  // side they are its own.
  Region region;
  region.x = firstColumn <= reach ? 0 : firstColumn;
  region.y = firstRow == 0 ? 0 : sampled[firstRow] - 1;
  const int right = lastColumn + 1 + reach >= w ? w : lastColumn + 1;
  region.width = right - region.x;
  region.height =
      (lastRow + 1 == int(sampled.size()) ? h : std::min(h, sampled[lastRow] + rowStep)) - region.y;
  if (region.width <= int(period.period) || region.height < 8) return std::nullopt;
  return region;
}

MatchedShifts matchShifts(const GreyPicture& picture, int smallest, int largest, int reach) {
  MatchedShifts matched;
  matched.width = picture.width;
  matched.height = picture.height;
  matched.shifts.assign(picture.values.size(), 0.0f);
  if (picture.width < 1 || picture.height < 1) return matched;
  inBands(
      picture.height,
      [&](int first, int end, int) {
        RowSums sums;
        RowBest best;
        for (int y = first; y < end; ++y) {
          bestShifts(picture, std::max(0, y - 1), std::min(picture.height - 1, y + 1), smallest,
                     largest, reach, sums, best);
          std::copy(best.shift.begin(), best.shift.end(),
                    matched.shifts.begin() + std::ptrdiff_t(y) * picture.width);
        }
      },
      4);
  return matched;
}

std::vector<ShiftLevel> findShiftLevels(const MatchedShifts& shifts) {
  // A histogram in quarters of a pixel, smoothed over a pixel.
  constexpr int kPerPixel = 4;
  float largest = 0;
  for (const float s : shifts.shifts) largest = std::max(largest, s);
  const int bins = int(largest * kPerPixel) + 3;
  std::vector<long> counts(bins, 0);
  long matched = 0;
  for (const float s : shifts.shifts)
    if (s > 0) {
      ++counts[std::size_t(std::lround(s * kPerPixel))];
      ++matched;
    }
  std::vector<long> smooth(bins, 0);
  for (int b = 0; b < bins; ++b)
    for (int k = std::max(0, b - kPerPixel / 2); k <= std::min(bins - 1, b + kPerPixel / 2); ++k)
      smooth[b] += counts[k];
  std::vector<ShiftLevel> levels;
  for (int b = 1; b + 1 < bins; ++b) {
    if (smooth[b] < smooth[b - 1] || smooth[b] <= smooth[b + 1]) continue;
    if (smooth[b] * 50 < matched) continue;
    // The level's middle: the mean over a pixel each side.
    double sum = 0;
    long n = 0;
    for (int k = std::max(0, b - kPerPixel); k <= std::min(bins - 1, b + kPerPixel); ++k) {
      sum += double(k) * counts[k];
      n += counts[k];
    }
    levels.push_back({sum / std::max(n, 1L) / kPerPixel, smooth[b]});
  }
  std::sort(levels.begin(), levels.end(),
            [](const ShiftLevel& a, const ShiftLevel& b) { return a.pixels > b.pixels; });
  // Two peaks within a pixel are one level's.
  std::vector<ShiftLevel> kept;
  for (const ShiftLevel& level : levels) {
    bool near = false;
    for (const ShiftLevel& k : kept) near = near || std::abs(k.shift - level.shift) < 1.0;
    if (!near) kept.push_back(level);
  }
  if (kept.size() > 8) kept.resize(8);
  return kept;
}

}  // namespace zelvane::analysis
