// The checksums of PNG and zlib, for a build without libdeflate; no compressor.
#include <algorithm>
#include <array>

#include "files/png/deflate.h"

namespace zelvane::files::png {

namespace {

// The reflected CRC-32 of PNG and zlib, polynomial 0xEDB88320, a byte at a time.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t size) {
  constexpr std::uint32_t kModulus = 65521;
  // The most bytes whose sums cannot overflow 32 bits before the modulus is taken.
  constexpr std::size_t kRun = 5552;
  std::uint32_t a = adler & 0xFFFF;
  std::uint32_t b = adler >> 16;
  while (size > 0) {
    const std::size_t run = std::min(size, kRun);
    for (std::size_t i = 0; i < run; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
    bytes += run;
    size -= run;
  }
  return b << 16 | a;
}

bool appendZlibStream(int, const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) {
  return false;
}

bool appendDeflatePart(int, const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) {
  return false;
}

}  // namespace zelvane::files::png
