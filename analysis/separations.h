#pragma once
// Reading back a stereogram whose separation varies across the picture: for each point, how
// far apart the two pixels lie that show it to the two eyes. The pairs share a colour, so the
// separation at a pixel is the shift at which its row repeats there; where the depth changes
// smoothly that shift changes from column to column, which a search for stretches at one shift
// (depth_map.h) cannot follow.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zelvane::analysis {

struct SeparationRange {
  int smallest = 0;
  int largest = 0;
};

// The shifts at which the picture repeats more often than chance, from the smallest such shift
// to the largest below twice it (a pair's partner's partner lies past that). None when no
// shift stands out.
std::optional<SeparationRange> findSeparationRange(std::span<const std::uint32_t> colours,
                                                   int width, int height);

struct SeparationMap {
  int width = 0;
  int height = 0;
  // Per pixel, row after row: the separation of the pair whose midpoint it is, or 0 where no
  // pair was found (the picture's sides, a pixel only one eye sees, a stretch of one colour).
  std::vector<std::uint16_t> separations;

  int at(int x, int y) const { return separations[std::size_t(y) * width + x]; }
};

// Each row's shifts as the path through range that matches the most pixels, changing shift
// seldom: a step of one costs little (a slope), a jump more (an edge). A pixel is kept only
// where nearly all of its neighbours repeat at the path's shifts and a colour changes among
// them, so chance agreement of two-colour dots leaves it out.
SeparationMap readSeparations(std::span<const std::uint32_t> colours, int width, int height,
                              const SeparationRange& range);

// How many pixels of the map hold each separation; index 0 counts the pixels with none.
std::vector<long> separationCounts(const SeparationMap& map);

}  // namespace zelvane::analysis
