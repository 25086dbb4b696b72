#pragma once
// The zlib stream of a scaled picture's rows. Each packed row is followed by copies "same as
// above"; a general compressor searches every byte of those (seven eighths of the stream at
// scale 8), where here a copy costs a few codes and no search.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zelvane::files::png {

// Writes packed row r, rowBytes bytes, filter byte first, at the given place.
using PackRow = std::function<void(std::size_t r, std::uint8_t* row)>;

// Appends the zlib stream of `count` packed rows, each followed by copies - 1 rows of
// copyFilter and rowBytes - 1 zeros; false when there is not the memory for it.
[[nodiscard]] bool appendScaledRows(std::size_t rowBytes, std::size_t count, std::size_t copies,
                                    std::uint8_t copyFilter, const PackRow& packRow,
                                    std::vector<std::uint8_t>& out);

}  // namespace zelvane::files::png
