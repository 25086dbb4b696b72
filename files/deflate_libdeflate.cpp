/*
 * Hands the checksums straight to libdeflate and makes each zlib stream in one whole-buffer call,
 * with a compressor allocated and freed inside that call, so nothing is kept between calls.
 */
#include <libdeflate.h>

#include <memory>

#include "files/deflate.h"

namespace zelvane::platform::deflate {

namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
  return libdeflate_crc32(crc, bytes, size);
}

std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t size) {
  return libdeflate_adler32(adler, bytes, size);
}

bool appendZlibStream(int level, const std::uint8_t* bytes, std::size_t size,
                      std::vector<std::uint8_t>& out) {
  const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(level));
  // libdeflate gives no compressor for a level outside its range or when memory runs out.
  if (!compressor) return false;
  const std::size_t room = libdeflate_zlib_compress_bound(compressor.get(), size);
  // Not cleared: only what the stream takes of the room is ever written or touched.
  const auto stream = std::make_unique_for_overwrite<std::uint8_t[]>(room);
  const std::size_t length =
      libdeflate_zlib_compress(compressor.get(), bytes, size, stream.get(), room);
  // Zero means the stream did not fit in room; out is appended to only after this check, so a
  // failure leaves it unchanged.
  if (length == 0) return false;
  out.insert(out.end(), stream.get(), stream.get() + length);
  return true;
}

}  // namespace zelvane::platform::deflate
