#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "files/atomic_file.h"
#include "files/png/deflate.h"
#include "files/png/png_write.h"
#include "files/png/scaled_rows.h"
#include "files/png/zeroed_pages.h"

namespace zelvane::files::png {

using base::failure;
using base::Result;
using base::Status;

namespace {

// The most a stored deflate block holds.
constexpr std::size_t kStoredBlockBytes = 65535;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.insert(out.end(), {std::uint8_t(value >> 24), std::uint8_t(value >> 16),
                         std::uint8_t(value >> 8), std::uint8_t(value)});
}

// Opens a chunk: its length is filled in by closeChunk.
std::size_t openChunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
  const std::size_t start = out.size();
  appendBigEndian(out, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

void closeChunk(std::vector<std::uint8_t>& out, std::size_t start) {
  const std::size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i) out[start + std::size_t(i)] = std::uint8_t(length >> (24 - 8 * i));
  appendBigEndian(out, crc32(0, out.data() + start + 4, length + 4));
}

// Plain reductions over values, which the compiler vectorises, but only out of line: inlined
// into a path run once a process they are left a byte at a time.
struct Extremes {
  std::uint8_t low = 255;
  std::uint8_t high = 0;
};
[[gnu::noinline]] Extremes extremesOf(std::span<const std::uint8_t> pixels) {
  Extremes e;
  for (const std::uint8_t pixel : pixels) {
    e.low = std::min(e.low, pixel);
    e.high = std::max(e.high, pixel);
  }
  return e;
}
[[gnu::noinline]] bool onlyExtremes(std::span<const std::uint8_t> pixels, Extremes e) {
  std::uint8_t other = 0;
  for (const std::uint8_t pixel : pixels)
    other |= std::uint8_t((pixel != e.low) & (pixel != e.high));
  return other == 0;
}

// Packs pixels at depth bits, most significant first, into out; a last byte's spare bits
// are 0. The depth is a template argument so each loop is a fixed shift and mask.
template <int kDepth>
void pack(const std::uint8_t* pixels, std::size_t count, std::uint8_t* out) {
  constexpr std::size_t kPerByte = 8 / kDepth;
  const std::size_t whole = count / kPerByte;
  for (std::size_t i = 0; i < whole; ++i, pixels += kPerByte) {
    unsigned byte = 0;
    for (std::size_t k = 0; k < kPerByte; ++k) byte = byte << kDepth | pixels[k];
    out[i] = std::uint8_t(byte);
  }
  if (const std::size_t rest = count % kPerByte; rest > 0) {
    unsigned byte = 0;
    for (std::size_t k = 0; k < rest; ++k) byte = byte << kDepth | pixels[k];
    out[whole] = std::uint8_t(byte << (kDepth * (kPerByte - rest)));
  }
}

// A picture of two colours, `low` and `high`, as one bit a pixel, high as 1. A multiply
// gathers a bit from each of eight bytes at once: byte i's bit lands at 7 - i, the order the
// row is read in, and no two partial products meet.
void packTwoColours(const std::uint8_t* pixels, std::size_t count, Extremes e, std::uint8_t* out) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t kLowBits = 0x0101010101010101;
  const std::uint64_t low = e.low * kLowBits;
  // The lowest bit in which the two colours differ tells them apart.
  const int shift = e.low == e.high ? 0 : std::countr_zero(unsigned(e.low ^ e.high));
  const std::size_t whole = count / 8;
  for (std::size_t i = 0; i < whole; ++i, pixels += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, pixels, 8);
    out[i] = std::uint8_t(((((eight ^ low) >> shift) & kLowBits) * 0x8040201008040201) >> 56);
  }
  if (const std::size_t rest = count % 8; rest > 0) {
    unsigned byte = 0;
    for (std::size_t k = 0; k < rest; ++k) byte |= unsigned(pixels[k] != e.low) << (7 - k);
    out[whole] = std::uint8_t(byte);
  }
}

struct Layout {
  int depth = 8;
  bool twoColours = false;
  Extremes extremes;
};

// One output row, filter byte first. wide holds a scaled row's pixels while it is packed.
void packRow(const std::uint8_t* source, std::size_t width, int scale, const Layout& layout,
             std::vector<std::uint8_t>& wide, std::uint8_t* row) {
  *row++ = kFilterNone;
  if (layout.twoColours && scale % 8 == 0) {
    // A bit a pixel, each pixel whole bytes of its bit, set for the high colour.
    const std::uint8_t low = layout.extremes.low;
    if (scale == 8) {
      // A loop the compiler vectorises: a compare a pixel.
      for (std::size_t x = 0; x < width; ++x) row[x] = source[x] == low ? 0x00 : 0xFF;
      return;
    }
    const auto bytes = std::size_t(scale / 8);
    for (std::size_t x = 0; x < width; ++x, row += bytes)
      std::fill_n(row, bytes, source[x] == low ? 0x00 : 0xFF);
    return;
  }
  if (scale > 1) {
    std::uint8_t* to = wide.data();
    for (std::size_t x = 0; x < width; ++x, to += scale) std::fill_n(to, scale, source[x]);
    source = wide.data();
    width *= std::size_t(scale);
  }
  if (layout.twoColours) return packTwoColours(source, width, layout.extremes, row);
  switch (layout.depth) {
    case 2:
      return pack<2>(source, width, row);
    case 4:
      // Sixteen colours: pairs, in a loop the compiler vectorises.
      for (std::size_t i = 0; i < width / 2; ++i)
        row[i] = std::uint8_t(source[2 * i] << 4 | source[2 * i + 1]);
      if (width % 2 != 0) row[width / 2] = std::uint8_t(source[width - 1] << 4);
      return;
    default:
      std::copy_n(source, width, row);
  }
}

// What the file says of the picture's size and colours.
struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;
  Layout layout;
};

Result<Header> headerFor(const base::IndexedPixels& image, const PngOptions& options) {
  const std::size_t colours = image.palette.size();
  Header header;
  header.width = std::int64_t(image.width) * options.scale;
  header.height = std::int64_t(image.height) * options.scale;
  if (options.scale < 1 ||
      (options.level != kPngLevelForFiles && (options.level < 0 || options.level > 12)) ||
      image.width < 1 || image.height < 1 || colours == 0 || colours > 256 ||
      header.width > 0x7FFFFFFF || header.height > 0x7FFFFFFF ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
    return failure("not a valid picture");
  const Extremes extremes = extremesOf(image.pixels);
  if (extremes.high >= colours) return failure("not a valid picture");
  for (const base::PngText& text : options.texts)
    if (!validPngText(text))
      return failure("not a valid text for a picture: '" + text.keyword + "'");

  // The program's pictures are two colours, a bit a pixel: a quarter of the bytes of sixteen
  // colours to compress, at the cost of the strips' repeats no longer falling on whole bytes.
  header.layout.extremes = extremes;
  header.layout.twoColours = onlyExtremes(image.pixels, extremes);
  header.layout.depth = header.layout.twoColours ? 1 : paletteBitDepth(colours);
  return header;
}

void appendHeader(std::vector<std::uint8_t>& out, const Header& header) {
  out.insert(out.end(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  const std::size_t chunk = openChunk(out, "IHDR");
  appendBigEndian(out, std::uint32_t(header.width));
  appendBigEndian(out, std::uint32_t(header.height));
  // Bit depth, colour type 3 (palette), deflate, the one filter method, no interlace.
  out.insert(out.end(), {std::uint8_t(header.layout.depth), 3, 0, 0, 0});
  closeChunk(out, chunk);
}

// Two colours keep just those two, low first, as the packed bits count them.
void appendPalette(std::vector<std::uint8_t>& out, std::span<const base::Rgb> palette,
                   const Layout& layout) {
  const std::size_t chunk = openChunk(out, "PLTE");
  auto appendColour = [&out](const base::Rgb& c) { out.insert(out.end(), {c.r, c.g, c.b}); };
  if (layout.twoColours) {
    appendColour(palette[layout.extremes.low]);
    if (layout.extremes.high != layout.extremes.low) appendColour(palette[layout.extremes.high]);
  } else {
    for (const base::Rgb& c : palette) appendColour(c);
  }
  closeChunk(out, chunk);
}

void appendNotes(std::vector<std::uint8_t>& out, const PngOptions& options) {
  if (options.pixelsPerUnitX != 0 || options.pixelsPerUnitY != 0) {
    const std::size_t chunk = openChunk(out, "pHYs");
    appendBigEndian(out, options.pixelsPerUnitX);
    appendBigEndian(out, options.pixelsPerUnitY);
    out.push_back(options.unitIsMetre ? 1 : 0);  // else the unit is unknown: the ratio alone
    closeChunk(out, chunk);
  }
  for (const base::PngText& text : options.texts) {
    const std::size_t chunk = openChunk(out, "tEXt");
    out.insert(out.end(), text.keyword.begin(), text.keyword.end());
    out.push_back(0);
    out.insert(out.end(), text.text.begin(), text.text.end());
    closeChunk(out, chunk);
  }
}

// Makes output row r, filtered, at row: a scaled row is packed once and its copies are "same
// as above", a filter byte and the zeros the row already holds.
class RowPacker {
 public:
  RowPacker(const base::IndexedPixels& image, const PngOptions& options, const Header& header)
      : image_(image),
        scale_(options.scale),
        layout_(header.layout),
        wide_(options.scale > 1 ? std::size_t(header.width) : 0),
        rowBytes_(1 + (std::size_t(header.width) * std::size_t(layout_.depth) + 7) / 8),
        rowCount_(std::size_t(header.height)) {}

  std::size_t rowBytes() const { return rowBytes_; }
  std::size_t rowCount() const { return rowCount_; }
  // The rows that are not copies of the row above.
  std::size_t packedRows() const {
    return (rowCount_ + std::size_t(scale_) - 1) / std::size_t(scale_);
  }

  // The row's bytes are 0 when it comes, so a copy writes its filter byte alone.
  void pack(std::size_t r, std::uint8_t* row) {
    const auto scale = std::size_t(scale_);
    if (r % scale != 0) {
      *row = kFilterUp;
      return;
    }
    packRow(image_.pixels.data() + r / scale * std::size_t(image_.width), std::size_t(image_.width),
            scale_, layout_, wide_, row);
  }

 private:
  const base::IndexedPixels& image_;
  int scale_;
  Layout layout_;
  std::vector<std::uint8_t> wide_;
  std::size_t rowBytes_;
  std::size_t rowCount_;
};

// Stored: each row packed straight into its place in the stream, a whole number of rows a
// block, so no copy of the picture is made beside the file.
void appendStoredData(std::vector<std::uint8_t>& out, RowPacker& rows) {
  const std::size_t rowBytes = rows.rowBytes();
  const std::size_t rowCount = rows.rowCount();
  const std::size_t rowsPerBlock = kStoredBlockBytes / rowBytes;
  const std::size_t blocks = (rowCount + rowsPerBlock - 1) / rowsPerBlock;
  std::size_t at = out.size();
  out.resize(at + 2 + 5 * blocks + rowCount * rowBytes + 4);
  out[at++] = 0x78;  // deflate with a 32 KB window; with the next byte a multiple of 31
  out[at++] = 0x01;
  std::uint32_t adler = 1;
  for (std::size_t first = 0; first < rowCount; first += rowsPerBlock) {
    const std::size_t count = std::min(rowsPerBlock, rowCount - first);
    const auto length = std::uint16_t(count * rowBytes);
    out[at] = first + count == rowCount ? 1 : 0;  // the last block, stored
    out[at + 1] = std::uint8_t(length);
    out[at + 2] = std::uint8_t(length >> 8);
    out[at + 3] = std::uint8_t(~length);
    out[at + 4] = std::uint8_t(~length >> 8);
    at += 5;
    for (std::size_t k = 0; k < count; ++k) rows.pack(first + k, &out[at + k * rowBytes]);
    adler = adler32(adler, &out[at], length);
    at += length;
  }
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(adler >> (24 - 8 * i));
}

// Scaled, as files are: the packed rows alone are made, and their copies written as such.
Status appendScaledData(std::vector<std::uint8_t>& out, RowPacker& rows, int scale) {
  if constexpr (!kCompresses) return failure("cannot compress the picture");
  const auto copies = std::size_t(scale);
  if (!appendScaledRows(
          rows.rowBytes(), rows.packedRows(), copies, kFilterUp,
          [&rows, copies](std::size_t r, std::uint8_t* row) { rows.pack(r * copies, row); }, out))
    return failure("not enough memory to compress the picture");
  return {};
}

// Zeroed, as RowPacker::pack wants a copy's row: a scaled picture comes here only stored, with
// rows too long for stored blocks.
Status appendCompressedData(std::vector<std::uint8_t>& out, RowPacker& rows, int level) {
  if constexpr (!kCompresses) return failure("cannot compress the picture");
  const std::size_t size = rows.rowBytes() * rows.rowCount();
  const ZeroedPages filtered(size);
  if (filtered.data() == nullptr) return failure("not enough memory to compress the picture");
  for (std::size_t r = 0; r < rows.rowCount(); ++r)
    rows.pack(r, filtered.data() + r * rows.rowBytes());
  if (!appendZlibStream(level, filtered.data(), size, out))
    return failure("cannot compress the picture");
  return {};
}

}  // namespace

int paletteBitDepth(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

bool validPngText(const base::PngText& text) {
  const std::string& keyword = text.keyword;
  if (keyword.empty() || keyword.size() > 79 || text.text.find('\0') != std::string::npos)
    return false;
  return std::all_of(keyword.begin(), keyword.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 32 && byte <= 126) || byte >= 161;
  });
}

Status encodePng(const base::IndexedPixels& image, const PngOptions& options,
                 std::vector<std::uint8_t>& out) {
  const Result<Header> header = headerFor(image, options);
  if (!header) return failure(header.error());
  out.clear();
  appendHeader(out, *header);
  appendPalette(out, image.palette, header->layout);
  appendNotes(out, options);

  RowPacker rows(image, options, *header);
  const int level = options.level != kPngLevelForFiles ? options.level : 0;
  const std::size_t chunk = openChunk(out, "IDAT");
  if (options.scale > 1 && options.level != 0) {
    if (Status scaled = appendScaledData(out, rows, options.scale); !scaled) return scaled;
  } else if (level == 0 && rows.rowBytes() <= kStoredBlockBytes) {
    appendStoredData(out, rows);
  } else if (Status compressed = appendCompressedData(out, rows, level); !compressed) {
    return compressed;
  }
  closeChunk(out, chunk);
  closeChunk(out, openChunk(out, "IEND"));
  return {};
}

Status writePng(const std::string& path, const base::IndexedPixels& image,
                const PngOptions& options) {
  std::vector<std::uint8_t> encoded;
  if (Status made = encodePng(image, options, encoded); !made)
    return failure("cannot write " + path + ": " + made.error());
  return writeFileAtomically(path, encoded);
}

}  // namespace zelvane::files::png
