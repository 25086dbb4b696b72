#pragma once
// What the PNG writer asks of a deflate library: the two checksums, and compression. Natively
// libdeflate gives all three; the page has no compression library and needs none, since a
// picture at its own pixels is stored, so it has checksums of our own and no compressor.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvane::platform::deflate {

// Each continues a running value: crc32 from 0, adler32 from 1.
std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size);
std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t size);

// Whether appendZlibStream compresses here: natively, not in the page.
#ifdef __EMSCRIPTEN__
inline constexpr bool kCompresses = false;
#else
inline constexpr bool kCompresses = true;
#endif

// Appends `size` bytes as one zlib stream at level (1 to 12) to out; false when they cannot
// be compressed here. The stream is first made in room for what `carried` bytes of data would
// need, and in room for all of them only when that is too small: bytes that repeat what came
// before cost almost nothing, and room that is asked for and never written costs nothing.
bool appendZlibStream(int level, const std::uint8_t* bytes, std::size_t size, std::size_t carried,
                      std::vector<std::uint8_t>& out);

}  // namespace zelvane::platform::deflate
