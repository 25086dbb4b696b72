/*
 * Builds a PNG, still or animated, and hands it to a sink chunk by chunk, while the packing and
 * compressing of rows stand apart from the writer. Packed rows go through deflatePiece, which
 * makes a part of a deflate stream with its own check value, and append joins such parts into a
 * frame's one stream. The calls run begin, then beginFrame, append and endFrame for each frame,
 * then finish. The first error is kept: after it no further chunk is written, and it is the reason
 * returned from then on.
 */
#include "files/png/png_stream.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "files/png/deflate.h"
#include "files/png/png_write.h"

namespace zelvane::files::png {
namespace {

// A stored block gives its length in 16 bits, so this is the most one can hold.
constexpr std::size_t kStoredBlockBytes = 65535;

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
  at[0] = std::uint8_t(value >> 24);
  at[1] = std::uint8_t(value >> 16);
  at[2] = std::uint8_t(value >> 8);
  at[3] = std::uint8_t(value);
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.resize(out.size() + 4);
  putBigEndian(&out[out.size() - 4], value);
}

void appendBigEndian16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.insert(out.end(), {std::uint8_t(value >> 8), std::uint8_t(value)});
}

// Stored blocks, none of them the last.
void storeRows(std::span<const std::uint8_t> rows, std::vector<std::uint8_t>& out) {
  // Rounded up, with five bytes of header for each block: 70000 bytes make two blocks, of 65535
  // and 4465, and 70010 bytes out. The exact size is set before the pointer is taken, as a later
  // resize could move the buffer.
  const std::size_t blocks = (rows.size() + kStoredBlockBytes - 1) / kStoredBlockBytes;
  out.resize(rows.size() + 5 * blocks);
  std::uint8_t* at = out.data();
  for (std::size_t first = 0; first < rows.size(); first += kStoredBlockBytes) {
    // The header is a zero byte (stored, not last), the length low byte first, then the length's
    // complement, which a decoder checks against it.
    const auto length = std::uint16_t(std::min(kStoredBlockBytes, rows.size() - first));
    *at++ = 0;
    *at++ = std::uint8_t(length);
    *at++ = std::uint8_t(length >> 8);
    *at++ = std::uint8_t(~length);
    *at++ = std::uint8_t(~length >> 8);
    std::memcpy(at, rows.data() + first, length);
    at += length;
  }
}

}  // namespace

// One filter byte, then the pixels rounded up to whole bytes: 10 pixels at 1 bit take 1 + 2 bytes,
// in RGB 1 + 30. The packers write this many bytes to out, and endFrame counts a frame's rows by
// it.
std::size_t pngRowBytes(const PngStreamHeader& header) {
  const std::size_t bits = header.colour == PngColour::Rgb ? 24 : std::size_t(header.bitDepth);
  return 1 + (std::size_t(header.width) * bits + 7) / 8;
}

// Writes filter type 0, then the indices with the leftmost pixel in the highest bits. Below 8 bits
// each index must fit the depth: the shifting paths do not mask it, so a larger one would spill
// into its neighbour.
void packPaletteRow(std::span<const std::uint8_t> indices, int bitDepth, std::uint8_t* out) {
  *out++ = 0;
  const std::uint8_t* pixels = indices.data();
  const std::size_t count = indices.size();
  if (bitDepth == 8) {
    std::memcpy(out, pixels, count);
    return;
  }
  // The fast paths and the last loop share this position, so the loop packs just what they leave
  // over; at 2 bits it packs the whole row.
  std::size_t i = 0;
  if (bitDepth == 1) {
    // Eight 0-or-1 bytes gathered into one by a multiply: byte k's bit lands at 7 - k.
    static_assert(std::endian::native == std::endian::little);
    // No two partial products fall on the same bit, so no carry disturbs the top byte. Pixels 1 0
    // 0 0 0 0 0 1 give 0x81.
    for (; i + 8 <= count; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, pixels + i, 8);
      *out++ = std::uint8_t(((eight & 0x0101010101010101) * 0x8040201008040201) >> 56);
    }
  }
  if (bitDepth == 4)
    for (; i + 2 <= count; i += 2) *out++ = std::uint8_t(pixels[i] << 4 | pixels[i + 1]);
  const int perByte = 8 / bitDepth;
  while (i < count) {
    // A short last byte is moved up, its low bits left zero: at 2 bits, pixels 3, 0, 1 make 0x31,
    // then shifted by 2, 0xC4.
    unsigned byte = 0;
    int k = 0;
    for (; k < perByte && i < count; ++k, ++i) byte = byte << bitDepth | pixels[i];
    *out++ = std::uint8_t(byte << (bitDepth * (perByte - k)));
  }
}

// Each pixel is 0xRRGGBB and its top byte is dropped: 0x123456 becomes 0x12, 0x34, 0x56 after the
// filter byte.
void packRgbRow(std::span<const std::uint32_t> pixels, std::uint8_t* out) {
  *out++ = 0;
  for (const std::uint32_t pixel : pixels) {
    *out++ = std::uint8_t(pixel >> 16);
    *out++ = std::uint8_t(pixel >> 8);
    *out++ = std::uint8_t(pixel);
  }
}

// Uses no writer state, so pieces can be made apart from one another and appended later. The
// uncompressed length and Adler-32 are kept with the data because append needs both to combine the
// check values without the rows.
base::Status deflatePiece(std::span<const std::uint8_t> rows, int level, PngPiece& piece) {
  if (level < 0 || level > 12) return base::failure("not a compression level");
  piece.rowBytes = rows.size();
  piece.adler = adler32(1, rows.data(), rows.size());
  if (level == 0) {
    storeRows(rows, piece.deflated);
    return {};
  }
  // appendDeflatePart adds to the end, so what a reused piece held must go first.
  piece.deflated.clear();
  if (!appendDeflatePart(level, rows.data(), rows.size(), piece.deflated))
    return base::failure("cannot compress the picture");
  return {};
}

// Keeps the first reason only, so a later complaint cannot hide what really stopped the writing.
base::Status PngStreamWriter::fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
  return base::failure(error_);
}

base::Status PngStreamWriter::failedBefore() const {
  if (error_.empty()) return {};
  return base::failure(error_);
}

// Length, type, data, then a CRC over type and data but not the length. The type's array size of 5
// is four letters and the closing zero, which is not written.
base::Status PngStreamWriter::writeChunk(const char (&type)[5],
                                         std::span<const std::uint8_t> data) {
  if (!error_.empty()) return failedBefore();
  std::uint8_t head[8];
  putBigEndian(head, std::uint32_t(data.size()));
  std::memcpy(head + 4, type, 4);
  // libdeflate takes a null buffer as a request for the starting value, so an empty chunk's
  // sum is its type's alone.
  std::uint32_t sum = crc32(0, head + 4, 4);
  if (!data.empty()) sum = crc32(sum, data.data(), data.size());
  std::uint8_t tail[4];
  putBigEndian(tail, sum);
  // If the sink fails midway the chunk stays cut short, and the kept error stops anything from
  // being written after it.
  for (std::span<const std::uint8_t> part :
       {std::span<const std::uint8_t>(head), data, std::span<const std::uint8_t>(tail)})
    if (base::Status written = sink_(part); !written) return fail(written.error());
  return {};
}

base::Status PngStreamWriter::begin(const PngStreamHeader& header) {
  const bool palette = header.colour == PngColour::Palette;
  // The delay must fit fcTL's 16-bit field, and the palette must be reachable by its indices: 2
  // bits allow at most 4 colours.
  if (header.width < 1 || header.height < 1 || header.width > 0x7FFFFFFF || header.frames < 1 ||
      header.frameDelayMs < 0 || header.frameDelayMs > 65535 ||
      (palette && (header.palette.empty() || header.palette.size() > 256 ||
                   (header.bitDepth != 1 && header.bitDepth != 2 && header.bitDepth != 4 &&
                    header.bitDepth != 8) ||
                   header.palette.size() > (std::size_t(1) << header.bitDepth))) ||
      (!palette && header.bitDepth != 8))
    return fail("not a valid picture");
  for (const base::PngText& text : header.texts)
    if (!validPngText(text)) return fail("not a valid text for a picture: '" + text.keyword + "'");
  // Kept only once it has passed the checks; the frame methods take their sizes and counts from
  // it.
  header_ = header;

  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (base::Status written = sink_(kSignature); !written) return fail(written.error());
  // One buffer serves each chunk in turn, so a chunk must be written before the next is built.
  std::vector<std::uint8_t>& data = scratch_;
  data.clear();
  appendBigEndian(data, std::uint32_t(header.width));
  appendBigEndian(data, std::uint32_t(header.height));
  // Depth, colour type (3 palette, 2 RGB), deflate, the one filter method, no interlace.
  data.insert(data.end(), {std::uint8_t(header.bitDepth), std::uint8_t(palette ? 3 : 2), 0, 0, 0});
  (void)writeChunk("IHDR", data);
  // A single frame gets neither acTL nor fcTL and is a plain PNG.
  if (header.frames > 1) {
    data.clear();
    appendBigEndian(data, std::uint32_t(header.frames));
    appendBigEndian(data, 0);  // played for ever
    (void)writeChunk("acTL", data);
  }
  if (palette) {
    data.clear();
    for (const base::Rgb& c : header.palette) data.insert(data.end(), {c.r, c.g, c.b});
    (void)writeChunk("PLTE", data);
  }
  // Two zeros mean no density is known, and readPngInfo likewise reports zeros when there is no
  // pHYs.
  if (header.pixelsPerUnitX != 0 || header.pixelsPerUnitY != 0) {
    data.clear();
    appendBigEndian(data, header.pixelsPerUnitX);
    appendBigEndian(data, header.pixelsPerUnitY);
    data.push_back(header.unitIsMetre ? 1 : 0);
    (void)writeChunk("pHYs", data);
  }
  // A zero byte parts keyword from text. The texts go before the pixels, as readPngInfo stops
  // looking at the first IDAT.
  for (const base::PngText& text : header.texts) {
    data.assign(text.keyword.begin(), text.keyword.end());
    data.push_back(0);
    data.insert(data.end(), text.text.begin(), text.text.end());
    (void)writeChunk("tEXt", data);
  }
  // The results dropped above are not lost: a failed chunk leaves its error here and makes the
  // later ones return at once.
  return failedBefore();
}

base::Status PngStreamWriter::beginFrame() {
  if (!error_.empty()) return failedBefore();
  if (inFrame_ || framesBegun_ >= header_.frames) return fail("a frame out of order");
  inFrame_ = true;
  frameDataStarted_ = false;
  // 1 is the Adler-32 of no bytes, the value the first piece is combined with.
  adler_ = 1;
  frameBytes_ = 0;
  ++framesBegun_;
  if (header_.frames == 1) return {};
  std::vector<std::uint8_t>& data = scratch_;
  data.clear();
  // fcTL and fdAT chunks draw on the same counter, which runs on across frames, so their numbers
  // follow the order of writing.
  appendBigEndian(data, sequence_++);
  appendBigEndian(data, std::uint32_t(header_.width));
  appendBigEndian(data, std::uint32_t(header_.height));
  appendBigEndian(data, 0);  // at the top left
  appendBigEndian(data, 0);
  appendBigEndian16(data, std::uint16_t(header_.frameDelayMs));
  appendBigEndian16(data, 1000);    // the delay in thousandths of a second
  data.insert(data.end(), {0, 0});  // each frame replaces the last, whole
  return writeChunk("fcTL", data);
}

// Pieces must come in row order from the top, since both the stream and the combined check value
// depend on it.
base::Status PngStreamWriter::append(const PngPiece& piece) {
  if (!error_.empty()) return failedBefore();
  if (!inFrame_) return fail("picture rows outside a frame");
  // The first frame is the picture itself (IDAT); later frames are fdAT, numbered.
  const bool animationFrame = framesBegun_ > 1;
  std::vector<std::uint8_t>& data = scratch_;
  data.clear();
  if (animationFrame) appendBigEndian(data, sequence_++);
  // A frame's data is one zlib stream: a header for a 32 KB window (a multiple of 31 with
  // its flags), the pieces, a last empty block and the check value.
  if (!frameDataStarted_) data.insert(data.end(), {0x78, 0x01});
  frameDataStarted_ = true;
  // Parts are joined byte to byte, so each must end on a byte boundary and hold no last block;
  // endFrame supplies that.
  data.insert(data.end(), piece.deflated.begin(), piece.deflated.end());
  adler_ = std::uint32_t(adler32_combine(adler_, piece.adler, z_off_t(piece.rowBytes)));
  frameBytes_ += piece.rowBytes;
  return writeChunk(animationFrame ? "fdAT" : "IDAT", data);
}

base::Status PngStreamWriter::endFrame() {
  if (!error_.empty()) return failedBefore();
  // Counts bytes before compression: 320 x 200 at 4 bits needs 161 * 200 = 32200. A frame with too
  // few or too many is refused before its stream is closed.
  if (!inFrame_ ||
      frameBytes_ != std::uint64_t(pngRowBytes(header_)) * std::uint64_t(header_.height))
    return fail("a frame without all its rows");
  inFrame_ = false;
  const bool animationFrame = framesBegun_ > 1;
  std::vector<std::uint8_t>& data = scratch_;
  data.clear();
  if (animationFrame) appendBigEndian(data, sequence_++);
  data.insert(data.end(), {0x03, 0x00});  // a last block, empty, with the fixed codes
  appendBigEndian(data, adler_);
  return writeChunk(animationFrame ? "fdAT" : "IDAT", data);
}

// Refuses to end the file while a frame is open or fewer have begun than acTL promised.
base::Status PngStreamWriter::finish() {
  if (!error_.empty()) return failedBefore();
  if (inFrame_ || framesBegun_ != header_.frames) return fail("a picture without all its frames");
  return writeChunk("IEND", {});
}

}  // namespace zelvane::files::png
