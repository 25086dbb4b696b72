#pragma once
// One row of a stereogram: which pixels must share a colour, because the two eyes see the
// same point of the surface there; the colouring itself is the surface's (surface.h).
#include <span>
#include <vector>

#include "maker/geometry.h"

namespace zelvane::maker {

// What linkRow leaves for a row, and the room it works in; kept from row to row.
struct RowLinks {
  // left[x] is the pixel x takes its colour from, to its left, or x itself when x is free to
  // take any colour; right[x] the pixel that takes x's, or x.
  std::vector<int> left;
  std::vector<int> right;
  std::vector<float> nearestAround;  // the nearest depth within a ray's reach of each pixel
  std::vector<float> scratch;
};

// Links the row's pixels (nearness, one a pixel, 0 far to 1 near) by the symmetric rule with
// hidden-surface removal: a point links the two pixels half its separation either side of it
// unless a nearer surface blocks one eye's view of it. Every pixel ends with at most one
// partner on each side: where two points claim one, the nearer keeps it, as it would hide
// the other. y picks which side takes the odd pixel of an odd separation, in turn, so that
// neither side drifts.
void linkRow(std::span<const float> nearness, int y, const Geometry& geometry, RowLinks& links);

}  // namespace zelvane::maker
