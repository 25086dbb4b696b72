// The checksums the page's PNG writer has of its own give what libdeflate gives, so a PNG
// saved in the page is byte for byte the native one.
#include <libdeflate.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "files/png/deflate.h"

namespace zelvane::files::png {
namespace {

const std::uint8_t* bytesOf(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

TEST(OwnDeflate, ChecksumsOfKnownText) {
  EXPECT_EQ(crc32(0, bytesOf("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(adler32(1, bytesOf("Wikipedia"), 9), 0x11E60398u);
  EXPECT_EQ(crc32(0, nullptr, 0), 0u);
  EXPECT_EQ(adler32(1, nullptr, 0), 1u);
}

TEST(OwnDeflate, ChecksumsAsLibdeflateGivesThemRunningOverPieces) {
  // All 0xFF is the worst case for the Adler sums' overflow; random bytes for the rest. The
  // sizes cross the run after which Adler takes its modulus, and a stored block's 65535.
  std::mt19937 random(20261225);
  for (const bool ones : {true, false}) {
    for (const std::size_t size : {1u, 5551u, 5552u, 5553u, 65535u, 200000u}) {
      std::vector<std::uint8_t> bytes(size, 0xFF);
      if (!ones)
        for (auto& byte : bytes) byte = std::uint8_t(random());
      const std::size_t half = size / 3;
      std::uint32_t crc = crc32(0, bytes.data(), half);
      crc = crc32(crc, bytes.data() + half, size - half);
      std::uint32_t adler = adler32(1, bytes.data(), half);
      adler = adler32(adler, bytes.data() + half, size - half);
      EXPECT_EQ(crc, libdeflate_crc32(0, bytes.data(), size)) << size;
      EXPECT_EQ(adler, libdeflate_adler32(1, bytes.data(), size)) << size;
    }
  }
}

TEST(OwnDeflate, CompressesNothing) {
  std::vector<std::uint8_t> out{1, 2};
  const std::uint8_t bytes[] = {0, 0, 0};
  EXPECT_FALSE(appendZlibStream(3, bytes, sizeof bytes, out));
}

}  // namespace
}  // namespace zelvane::files::png
