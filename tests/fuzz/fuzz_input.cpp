/*
 * Gives fuzz input the form a reader needs: a file on disk for as long as its object lives, or a
 * copy of PNG bytes whose chunk checksums match their contents.
 */
#include "tests/fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zelvane::tests::fuzz {

InputFile::InputFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
  const char* folder = std::getenv("TMPDIR");
  path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/zelvane-fuzz-" +
          std::to_string(::getpid()) + suffix;
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (file == nullptr) std::abort();
  // Empty input leaves an empty file, and data is not touched.
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

InputFile::~InputFile() {
  ::unlink(path_.c_str());
}

namespace {

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
  // Built on the first call, then shared by later ones.
  static const auto table = [] {
    std::vector<std::uint32_t> entries(256);
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

std::vector<std::uint8_t> withPngChecksumsMended(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = std::uint32_t(bytes[at]) << 24 |
                                 std::uint32_t(bytes[at + 1]) << 16 |
                                 std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    // Subtracting keeps a huge length from wrapping the sum; the loop condition keeps the
    // difference from going below zero.
    if (length > bytes.size() - at - 12) break;
    // The sum covers the type and data, not the length: a 13-byte chunk at 8 sums bytes 12 to 28,
    // stores at 29, and the next starts at 33.
    const std::uint32_t sum = crc32(&bytes[at + 4], std::size_t(length) + 4);
    std::uint8_t* out = &bytes[at + 8 + length];
    out[0] = std::uint8_t(sum >> 24), out[1] = std::uint8_t(sum >> 16);
    out[2] = std::uint8_t(sum >> 8), out[3] = std::uint8_t(sum);
    at += std::size_t(length) + 12;
  }
  return bytes;
}

}  // namespace zelvane::tests::fuzz
