/*
 * Copies out a depth map held in memory, one row per call.
 */
#include "maker/depth_rows.h"

#include <algorithm>

namespace zelvane::maker {

base::Status HeldDepth::readRow(std::span<std::uint16_t> row) {
  // A span of the wrong length fails too, and next_ stays put.
  if (next_ >= height_ || row.size() != std::size_t(width_)) return base::failure("no more rows");
  const auto start = levels_.begin() + std::ptrdiff_t(next_++) * width_;
  std::copy(start, start + width_, row.begin());
  return {};
}

}  // namespace zelvane::maker
