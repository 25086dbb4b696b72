// The scaled rows' own stream: what libdeflate inflates it to, and what it costs beside
// libdeflate's general compressor on the program's kind of picture.
#include "files/png/scaled_rows.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstring>
#include <string>
#include <vector>

namespace zelvane::tests {
namespace {

constexpr std::uint8_t kUp = 2;

struct Rows {
  std::size_t rowBytes = 0;
  std::vector<std::uint8_t> bytes;  // packed rows, filter byte first
  std::size_t count() const { return bytes.size() / rowBytes; }
};

// The stream's bytes as a decoder must find them.
std::vector<std::uint8_t> expanded(const Rows& rows, std::size_t copies) {
  std::vector<std::uint8_t> all;
  for (std::size_t r = 0; r < rows.count(); ++r) {
    const auto row = rows.bytes.begin() + std::ptrdiff_t(r * rows.rowBytes);
    all.insert(all.end(), row, row + std::ptrdiff_t(rows.rowBytes));
    for (std::size_t k = 1; k < copies; ++k) {
      all.push_back(kUp);
      all.insert(all.end(), rows.rowBytes - 1, 0);
    }
  }
  return all;
}

std::vector<std::uint8_t> encoded(const Rows& rows, std::size_t copies) {
  std::vector<std::uint8_t> out{0xAB};  // what was there before stays
  const bool made = files::png::appendScaledRows(
      rows.rowBytes, rows.count(), copies, kUp,
      [&rows](std::size_t r, std::uint8_t* row) {
        std::memcpy(row, rows.bytes.data() + r * rows.rowBytes, rows.rowBytes);
      },
      out);
  EXPECT_TRUE(made);
  EXPECT_EQ(out.front(), 0xAB);
  out.erase(out.begin());
  return out;
}

// Inflated by libdeflate, which checks the Adler-32 too; empty if it cannot.
std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::size_t actual = 0;
  const libdeflate_result result =
      libdeflate_zlib_decompress(d, stream.data(), stream.size(), out.data(), out.size(), &actual);
  libdeflate_free_decompressor(d);
  if (result != LIBDEFLATE_SUCCESS) return {};
  out.resize(actual);
  return out;
}

std::uint32_t nextRandom(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// Rows of random dots repeating every `period` bytes, as the program's pictures at scale 8
// are, a byte a pixel of 0x00 or 0xFF; one place a row shifted by five, as a letter is.
Rows dots(std::size_t rowBytes, std::size_t count, std::size_t period, std::uint32_t seed) {
  Rows rows{rowBytes, {}};
  for (std::size_t r = 0; r < count; ++r) {
    const std::size_t at = rows.bytes.size();
    rows.bytes.push_back(0);
    for (std::size_t x = 1; x < rowBytes; ++x) {
      const std::size_t back = x > 3 * period ? period - 5 : period;
      rows.bytes.push_back(x > back ? rows.bytes[at + x - back]
                                    : std::uint8_t(nextRandom(seed) & 1 ? 0xFF : 0x00));
    }
  }
  return rows;
}

Rows noise(std::size_t rowBytes, std::size_t count, std::uint32_t seed) {
  Rows rows{rowBytes, {}};
  for (std::size_t i = 0; i < rowBytes * count; ++i)
    rows.bytes.push_back(i % rowBytes == 0 ? 0 : std::uint8_t(nextRandom(seed)));
  return rows;
}

// One row again and again: each is best found in the row above, when that is in reach.
Rows sameRows(std::size_t rowBytes, std::size_t count) {
  Rows row = noise(rowBytes, 1, 7);
  Rows rows{rowBytes, {}};
  for (std::size_t r = 0; r < count; ++r)
    rows.bytes.insert(rows.bytes.end(), row.bytes.begin(), row.bytes.end());
  return rows;
}

// A row longer than the stream's window, a block of noise again and again.
Rows longRow() {
  const Rows block = noise(5000, 1, 11);
  Rows rows{40001, {0}};
  for (int k = 0; k < 8; ++k)
    rows.bytes.insert(rows.bytes.end(), block.bytes.begin(), block.bytes.end());
  return rows;
}

// Values as often as the Fibonacci numbers, in no order: Huffman's codes would be longer
// than deflate allows.
Rows skewed() {
  std::vector<std::uint8_t> values;
  std::uint32_t a = 1;
  std::uint32_t b = 1;
  for (std::uint8_t v = 0; v < 24; ++v, b = a + b, a = b - a) values.insert(values.end(), a, v);
  std::uint32_t seed = 3;
  for (std::size_t i = values.size(); i > 1; --i)
    std::swap(values[i - 1], values[nextRandom(seed) % i]);
  Rows rows{1001, {}};
  for (std::size_t i = 0; i + 1000 <= values.size(); i += 1000) {
    rows.bytes.push_back(0);
    rows.bytes.insert(rows.bytes.end(), values.begin() + std::ptrdiff_t(i),
                      values.begin() + std::ptrdiff_t(i + 1000));
  }
  return rows;
}

TEST(ScaledRows, InflateToEachRowFollowedByItsCopies) {
  struct Case {
    std::string name;
    Rows rows;
    std::size_t copies;
  };
  const Case cases[] = {
      {"the program's picture at scale 8", dots(641, 60, 106, 1), 8},
      {"the same, no copies", dots(641, 60, 106, 1), 1},
      {"noise at scale 2", noise(161, 90, 2), 2},
      {"zeros", Rows{321, std::vector<std::uint8_t>(321 * 20, 0)}, 4},
      {"rows of a filter byte alone", Rows{1, std::vector<std::uint8_t>(9, 0)}, 3},
      {"rows of one pixel", noise(2, 30, 4), 5},
      {"each row as the row above, in the window", sameRows(5121, 8), 6},
      {"each row as the row above, out of the window", sameRows(5121, 8), 7},
      {"more rows than the matcher remembers", dots(641, 400, 101, 5), 1},
      {"skewed values", skewed(), 2},
      {"a row longer than the window", longRow(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> want = expanded(c.rows, c.copies);
    const std::vector<std::uint8_t> stream = encoded(c.rows, c.copies);
    EXPECT_EQ(inflated(stream, want.size()), want);
  }
}

// No larger than the general compressor makes of the rows with their copies, and a copy a few
// bytes, not the bit a zero costs 640 times.
TEST(ScaledRows, CostNoMoreThanTheGeneralCompressor) {
  for (const std::size_t copies : {2, 4, 8}) {
    SCOPED_TRACE("copies " + std::to_string(copies));
    const Rows rows = dots(641, 120, 106, 9);
    const std::vector<std::uint8_t> all = expanded(rows, copies);
    libdeflate_compressor* c = libdeflate_alloc_compressor(3);
    std::vector<std::uint8_t> general(libdeflate_zlib_compress_bound(c, all.size()));
    general.resize(
        libdeflate_zlib_compress(c, all.data(), all.size(), general.data(), general.size()));
    libdeflate_free_compressor(c);
    const std::size_t ours = encoded(rows, copies).size();
    EXPECT_LE(ours, general.size());
    EXPECT_LE(ours, encoded(rows, 1).size() + 120 * (copies - 1) * 8);
  }
}

}  // namespace
}  // namespace zelvane::tests
