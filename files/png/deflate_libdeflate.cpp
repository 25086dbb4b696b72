#include <libdeflate.h>

#include <array>
#include <memory>

#include "files/png/deflate.h"
#include "files/png/deflate_blocks.h"

namespace zelvane::files::png {

namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// A compressor's tables are hundreds of kilobytes: made once a thread and level, not a call.
libdeflate_compressor* compressorAt(int level) {
  thread_local std::array<Compressor, 13> compressors;
  if (level < 0 || level > 12) return nullptr;
  Compressor& compressor = compressors[std::size_t(level)];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  return compressor.get();
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
  return libdeflate_crc32(crc, bytes, size);
}

std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t size) {
  return libdeflate_adler32(adler, bytes, size);
}

bool appendZlibStream(int level, const std::uint8_t* bytes, std::size_t size,
                      std::vector<std::uint8_t>& out) {
  libdeflate_compressor* compressor = compressorAt(level);
  if (compressor == nullptr) return false;
  const std::size_t room = libdeflate_zlib_compress_bound(compressor, size);
  // Not cleared: only what the stream takes of the room is ever written or touched.
  const auto stream = std::make_unique_for_overwrite<std::uint8_t[]>(room);
  const std::size_t length = libdeflate_zlib_compress(compressor, bytes, size, stream.get(), room);
  if (length == 0) return false;
  out.insert(out.end(), stream.get(), stream.get() + length);
  return true;
}

bool appendDeflatePart(int level, const std::uint8_t* bytes, std::size_t size,
                       std::vector<std::uint8_t>& out) {
  libdeflate_compressor* compressor = level >= 1 ? compressorAt(level) : nullptr;
  if (compressor == nullptr) return false;
  // libdeflate ends every stream with a last block; it is opened on its own copy, so out
  // keeps only whole parts.
  thread_local std::vector<std::uint8_t> part;
  part.resize(libdeflate_deflate_compress_bound(compressor, size));
  const std::size_t length =
      libdeflate_deflate_compress(compressor, bytes, size, part.data(), part.size());
  if (length == 0) return false;
  part.resize(length);
  if (!openLastBlock(part)) return false;
  out.insert(out.end(), part.begin(), part.end());
  return true;
}

}  // namespace zelvane::files::png
