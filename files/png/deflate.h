#pragma once
// What the PNG writer asks of a deflate library: the two checksums, and compression. Natively
// libdeflate gives all three; the page has no compression library and needs none, since a
// picture at its own pixels is stored, so it has checksums of our own and no compressor.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvane::files::png {

// Each continues a running value: crc32 from 0, adler32 from 1.
std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size);
std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t size);

// Whether appendZlibStream compresses here: natively, not in the page.
#ifdef __EMSCRIPTEN__
inline constexpr bool kCompresses = false;
#else
inline constexpr bool kCompresses = true;
#endif

// Appends `size` bytes as one zlib stream at level (0 to 12) to out; false when they cannot
// be compressed here.
bool appendZlibStream(int level, const std::uint8_t* bytes, std::size_t size,
                      std::vector<std::uint8_t>& out);

// Appends `size` bytes as raw deflate blocks at level (1 to 12) that end on a byte and are
// never the last, so that another part compressed on its own may follow them; false when they
// cannot be compressed here. Each thread keeps a compressor a level.
bool appendDeflatePart(int level, const std::uint8_t* bytes, std::size_t size,
                       std::vector<std::uint8_t>& out);

}  // namespace zelvane::files::png
