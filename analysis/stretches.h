#pragma once
// The stretches of a row that repeat exactly at a shift, for the searches that read a
// stereogram back (depth_map.cpp, separations.cpp).
#include <cstdint>

namespace zelvane::analysis {

// Calls visit(start, end) for each longest run [start, end) of the first `columns` pixels of
// row, at least `shortest` long, in which every pixel has the colour of the one d to its right.
template <typename Visit>
void forEachRepeat(const std::uint32_t* row, int columns, int d, int shortest, Visit visit) {
  int x = 0;
  while (x < columns) {
    if (row[x] != row[x + d]) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < columns && row[x] == row[x + d]) ++x;
    if (x - start >= shortest) visit(start, x);
  }
}

}  // namespace zelvane::analysis
