// The scaled rows' stream for any rows, row length and number of copies: libdeflate must
// inflate it to exactly the rows and their copies.
#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/png/scaled_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Copies run from 1 to 9 and a row from 1 to 700 bytes: length bytes 0xBC and 0x02 make 700,
  // which wraps to 0 and so gives 1. Neither can be 0, so the division below has a divisor.
  const std::size_t copies = 1 + data[0] % 9;
  const std::size_t rowBytes = 1 + (data[1] | std::size_t(data[2]) << 8) % 700;
  const std::uint8_t* rows = data + 3;
  const std::size_t count = (size - 3) / rowBytes;
  if (count == 0) return 0;

  std::vector<std::uint8_t> want;
  for (std::size_t r = 0; r < count; ++r) {
    want.insert(want.end(), rows + r * rowBytes, rows + (r + 1) * rowBytes);
    // A copy is filter type 2, PNG's Up, then zeros: no difference from the row above. The filter
    // byte counts in rowBytes, hence one zero fewer.
    for (std::size_t k = 1; k < copies; ++k) {
      want.push_back(2);
      want.insert(want.end(), rowBytes - 1, 0);
    }
  }
  std::vector<std::uint8_t> stream;
  if (!zelvane::files::png::appendScaledRows(
          rowBytes, count, copies, 2,
          [&](std::size_t r, std::uint8_t* row) {
            std::memcpy(row, rows + r * rowBytes, rowBytes);
          },
          stream))
    std::abort();
  // The spare byte lets a stream that is one byte too long inflate and then fail on its size. A
  // short one also inflates with success, since actual is passed, so the size must be compared.
  std::vector<std::uint8_t> got(want.size() + 1);
  std::size_t actual = 0;
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const libdeflate_result result =
      libdeflate_zlib_decompress(d, stream.data(), stream.size(), got.data(), got.size(), &actual);
  libdeflate_free_decompressor(d);
  if (result != LIBDEFLATE_SUCCESS || actual != want.size() ||
      std::memcmp(got.data(), want.data(), actual) != 0)
    std::abort();
  return 0;
}
