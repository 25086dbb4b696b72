#include "analysis/separations.h"

#include <algorithm>

#include "analysis/bands.h"
#include "analysis/stretches.h"

namespace zelvane::analysis {

namespace {

// Costs of a row's path: a pixel that differs from its partner costs kMismatch.
constexpr int kMismatch = 256;
// A slope moves the shift by one every few pixels, an edge by more at once: each pays for
// itself once a pixel or two fit only the new shift, where a run of chance agreement between
// two-colour dots soon ends.
constexpr int kStep = 256;
constexpr int kJump = 2 * kStep;
// The neighbours a kept pixel is judged with, each side, of which one may differ.
constexpr int kReach = 6;
constexpr int kMisfitsAllowed = 1;
// Shifts beyond those found, searched too: the ends of a slope hold few pixels.
constexpr int kMargin = 3;
constexpr int kSmallestShift = 11;
constexpr int kMostShifts = 2048;

struct RowWork {
  std::vector<int> score, next, path;
  std::vector<std::uint16_t> from;
  std::vector<std::uint8_t> fits;
};

// One row's separations at the midpoints of its pairs, into out (zero elsewhere).
void readRow(const std::uint32_t* row, int width, int lo, int hi, RowWork& work,
             std::uint16_t* out) {
  // Only left pixels with a partner in the row at every shift: nearer the end, the shifts
  // that still have one would be picked for what little fits by chance.
  const int columns = width - hi;
  const int shifts = hi - lo + 1;
  std::fill(out, out + width, std::uint16_t{0});
  if (columns < 1 || shifts < 1) return;
  work.score.resize(shifts);
  work.next.resize(shifts);
  work.from.resize(std::size_t(columns) * shifts);
  work.path.resize(columns);
  work.fits.resize(columns);
  int* score = work.score.data();
  int* next = work.next.data();
  // Where the range holds twice its smallest shift, a surface's pairs chained two by two
  // repeat exactly too, farther: a little cost a shift keeps the path on the pairs themselves,
  // too little to outweigh a mismatch.
  const bool chains = hi >= 2 * lo;
  auto cost = [&](int x, int k) {
    return (row[x] == row[x + lo + k] ? 0 : kMismatch) + (chains ? k / 4 : 0);
  };
  for (int k = 0; k < shifts; ++k) score[k] = cost(0, k);
  for (int x = 1; x < columns; ++x) {
    const int best = int(std::min_element(score, score + shifts) - score);
    std::uint16_t* came = work.from.data() + std::size_t(x) * shifts;
    for (int k = 0; k < shifts; ++k) {
      int total = score[k];
      int previous = k;
      if (k > 0 && score[k - 1] + kStep < total) {
        total = score[k - 1] + kStep;
        previous = k - 1;
      }
      if (k + 1 < shifts && score[k + 1] + kStep < total) {
        total = score[k + 1] + kStep;
        previous = k + 1;
      }
      if (score[best] + kJump < total) {
        total = score[best] + kJump;
        previous = best;
      }
      next[k] = total + cost(x, k);
      came[k] = std::uint16_t(previous);
    }
    std::swap(score, next);
    // Scores only grow; kept near zero, a row of any width stays far from overflow.
    const int floor = *std::min_element(score, score + shifts);
    for (int k = 0; k < shifts; ++k) score[k] -= floor;
  }
  int k = int(std::min_element(score, score + shifts) - score);
  for (int x = columns - 1; x >= 0; --x) {
    const int d = lo + k;
    work.path[x] = d;
    work.fits[x] = row[x] == row[x + d];
    if (x > 0) k = work.from[std::size_t(x) * shifts + k];
  }

  // A window of 2 * kReach + 1 pixels around x, slid along the row.
  auto misfitAt = [&](int i) { return i >= 0 && i < columns && !work.fits[i] ? 1 : 0; };
  auto changeAt = [&](int i) { return i >= 1 && i < width && row[i] != row[i - 1] ? 1 : 0; };
  const int reach = kReach;
  int misfits = 0;
  int changes = 0;
  for (int i = -reach; i <= reach; ++i) {
    misfits += misfitAt(i);
    changes += changeAt(i);
  }
  for (int x = 0; x < columns; ++x) {
    if (x > 0) {
      misfits += misfitAt(x + reach) - misfitAt(x - reach - 1);
      changes += changeAt(x + reach) - changeAt(x - reach - 1);
    }
    const bool whole = x >= reach && x + reach < columns;
    if (!whole || misfits > kMisfitsAllowed || changes == 0) continue;
    const int midpoint = x + work.path[x] / 2;
    if (midpoint < width) out[midpoint] = std::uint16_t(work.path[x]);
  }
}

// Each thread's table of where each shift came from is columns x shifts; the threads share a
// budget for them, so that a wide picture with many shifts takes fewer threads, not more memory.
int rowsPerThread(int rows, int width, const SeparationRange& range) {
  constexpr std::size_t kTablesBudget = std::size_t(64) << 20;
  const std::size_t table = std::size_t(std::max(width, 1)) *
                            std::size_t(range.largest - range.smallest + 1) * sizeof(std::uint16_t);
  const std::size_t fewest = std::size_t(rows) * table / kTablesBudget + 1;
  return int(std::clamp<std::size_t>(fewest, 16, std::size_t(rows) + 1));
}

// What rows' reading found, a count a separation, summed over bands.
struct Tally {
  std::vector<long> counts;
  long found = 0;
};
Tally sum(std::vector<Tally>& bands) {
  Tally total = std::move(bands[0]);
  for (std::size_t b = 1; b < bands.size(); ++b) {
    for (std::size_t d = 0; d < total.counts.size(); ++d) total.counts[d] += bands[b].counts[d];
    total.found += bands[b].found;
  }
  return total;
}

// Each pixel's smallest shift from lo to hi at which it lies in a long stretch that repeats
// exactly, a colour changing within, counted.
void countStretches(const std::uint32_t* row, int width, int lo, int hi, Tally& tally,
                    std::vector<int>& smallestShift, std::vector<int>& changesBefore) {
  // Stretches this long fit two-colour noise at some shift by chance for about one pixel in
  // three hundred.
  constexpr int kStretch = 24;
  smallestShift.assign(width, 0);
  changesBefore.resize(width);
  changesBefore[0] = 0;
  for (int x = 1; x < width; ++x) changesBefore[x] = changesBefore[x - 1] + (row[x] != row[x - 1]);
  for (int d = lo; d <= hi; ++d)
    forEachRepeat(row, width - d, d, kStretch, [&](int start, int end) {
      if (changesBefore[end - 1] == changesBefore[start]) return;
      for (int i = start; i < end; ++i)
        if (smallestShift[i] == 0) smallestShift[i] = d;
    });
  for (int x = 0; x < width; ++x)
    if (smallestShift[x] != 0) {
      ++tally.counts[smallestShift[x]];
      ++tally.found;
    }
}

}  // namespace

std::optional<SeparationRange> findSeparationRange(std::span<const std::uint32_t> colours,
                                                   int width, int height) {
  const int lo = kSmallestShift;
  const int hi = std::min(width / 2, lo + kMostShifts - 1);
  if (hi < lo || height < 1 || colours.size() < std::size_t(width) * height) return std::nullopt;
  // On rows spread over the picture, each pixel's smallest shift at which it lies in a long
  // stretch that repeats: a pair's partner's partner repeats too, farther. The work is a few
  // hundred million comparisons at most.
  constexpr double kWork = 4e8;
  const int rows = std::clamp(int(kWork / (double(width) * (hi - lo + 1))), 8, 256);
  const int rowStep = std::max(1, height / std::min(rows, height));
  std::vector<int> sampled;
  for (int y = rowStep / 2; y < height; y += rowStep) sampled.push_back(y);
  const long judged = long(sampled.size()) * width;
  std::vector<Tally> bands(8, Tally{std::vector<long>(hi + 1, 0), 0});
  const int used = inBands(int(sampled.size()), [&](int first, int end, int band) {
    std::vector<int> smallestShift, changesBefore;
    for (int i = first; i < end; ++i)
      countStretches(colours.data() + std::size_t(sampled[i]) * width, width, lo, hi, bands[band],
                     smallestShift, changesBefore);
  });
  bands.resize(used);
  const Tally stretches = sum(bands);
  const std::vector<long>& counts = stretches.counts;
  const long found = stretches.found;
  if (found < std::max(100L, judged / 20)) return std::nullopt;
  // Separations held by few pixels are taken for chance, for the edge of a surface, where pairs
  // of two depths cross and make short stretches at their difference, or for something drawn
  // over the picture (a line of text repeats where its letters do). A surface holds at least
  // a hundredth of the pixels at some few neighbouring separations, a slope at several.
  constexpr int kNeighbours = 5;
  std::vector<long> around(hi + 1, 0);
  for (int d = lo; d <= hi; ++d)
    for (int k = std::max(lo, d - kNeighbours / 2); k <= std::min(hi, d + kNeighbours / 2); ++k)
      around[d] += counts[k];
  const long enough = std::max(3L, found / 100);
  auto holds = [&](int d) { return counts[d] > 0 && around[d] >= enough; };
  // The separation most pixels hold is a surface's; the others lie within a factor of two of
  // it, where something drawn over the picture seldom repeats.
  const int most = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
  int smallest = 0;
  for (int d = most / 2 + 1; d <= most && smallest == 0; ++d)
    if (holds(d)) smallest = d;
  if (smallest == 0) return std::nullopt;
  // Every separation is less than twice the smallest, every sum of two at least that; a sum
  // found (where a pixel's own pair has no long stretch) stands for a separation up to itself
  // less the smallest, which the search then covers.
  int largest = smallest;
  for (int d = smallest; d <= hi; ++d) {
    if (!holds(d)) continue;
    const int separation = d < 2 * smallest ? d : d - smallest;
    if (separation < 2 * smallest) largest = std::max(largest, separation);
  }
  SeparationRange range{std::max(lo, smallest - kMargin), std::min(width - 1, largest + kMargin)};

  // A slope changes shift too often for a long stretch at any one, but a row's path follows
  // it, as far as the shifts searched allow: where many pixels lie at the end of those, the
  // search goes on that way, to where they thin out.
  constexpr int kFurther = 8;
  for (;;) {
    std::vector<Tally> paths(8, Tally{std::vector<long>(range.largest + 1, 0), 0});
    paths.resize(inBands(
        int(sampled.size()),
        [&](int first, int end, int band) {
          RowWork work;
          std::vector<std::uint16_t> out(width);
          for (int i = first; i < end; ++i) {
            readRow(colours.data() + std::size_t(sampled[i]) * width, width, range.smallest,
                    range.largest, work, out.data());
            for (const std::uint16_t s : out)
              if (s != 0) {
                ++paths[band].counts[s];
                ++paths[band].found;
              }
          }
        },
        rowsPerThread(int(sampled.size()), width, range)));
    const Tally onPaths = sum(paths);
    const std::vector<long>& onPath = onPaths.counts;
    const long read = onPaths.found;
    auto atEnd = [&](int from, int to) {
      long n = 0;
      for (int d = from; d <= to; ++d) n += onPath[d];
      return n >= std::max(3L, read / 100);
    };
    SeparationRange wider = range;
    if (atEnd(range.smallest, range.smallest + 2))
      wider.smallest = std::max({lo, range.largest / 2 + 1, range.smallest - kFurther});
    if (atEnd(range.largest - 2, range.largest))
      wider.largest = std::min({width - 1, 2 * wider.smallest - 1, range.largest + kFurther});
    if (wider.smallest == range.smallest && wider.largest == range.largest) break;
    range = wider;
  }
  return range;
}

SeparationMap readSeparations(std::span<const std::uint32_t> colours, int width, int height,
                              const SeparationRange& range) {
  SeparationMap map;
  map.width = std::max(width, 0);
  map.height = std::max(height, 0);
  map.separations.assign(std::size_t(map.width) * map.height, 0);
  if (colours.size() < map.separations.size() || range.smallest < 1 ||
      range.largest < range.smallest || range.largest - range.smallest >= kMostShifts)
    return map;
  inBands(
      map.height,
      [&](int first, int end, int) {
        RowWork work;
        for (int y = first; y < end; ++y)
          readRow(colours.data() + std::size_t(y) * map.width, map.width, range.smallest,
                  range.largest, work, map.separations.data() + std::size_t(y) * map.width);
      },
      rowsPerThread(map.height, map.width, range));
  return map;
}

std::vector<long> separationCounts(const SeparationMap& map) {
  std::vector<long> counts(1, 0);
  for (const std::uint16_t s : map.separations) {
    if (s >= counts.size()) counts.resize(std::size_t(s) + 1, 0);
    ++counts[s];
  }
  return counts;
}

}  // namespace zelvane::analysis
