#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/png.h"

namespace zelvane::platform {

namespace {

// Chosen by measurement on the program's pictures (docs/performance.md): the dots repeat at
// the strip period, which the fastest level already finds; higher levels gain a few per cent
// for two to fifty times the time. A scaled row's copies are sent as "same as above", a run of
// zeros that costs almost nothing, while a first row is better sent as it is: the difference
// from another row of random dots is as random as the row.
constexpr int kLevel = 1;
constexpr int kMemoryLevel = 8;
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
  const uLong crc = crc32(0, out.data() + start + 4, uInt(length + 4));
  appendBigEndian(out, std::uint32_t(crc));
}

int bitDepthFor(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

// A plain reduction over values, which the compiler vectorises, but only out of line: inlined
// into a path run once a process it is left a byte at a time.
[[gnu::noinline]] std::uint8_t largestOf(const std::vector<std::uint8_t>& pixels) {
  std::uint8_t largest = 0;
  for (const std::uint8_t pixel : pixels) largest = std::max(largest, pixel);
  return largest;
}

bool validKeyword(const std::string& keyword) {
  if (keyword.empty() || keyword.size() > 79) return false;
  return std::all_of(keyword.begin(), keyword.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 32 && byte <= 126) || byte >= 161;
  });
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

// One output row, filter byte first. wide holds a scaled row's pixels while it is packed.
void packRow(const std::uint8_t* source, std::size_t width, int scale, int depth,
             std::vector<std::uint8_t>& wide, std::uint8_t* row) {
  *row++ = kFilterNone;
  if (scale > 1) {
    std::uint8_t* to = wide.data();
    for (std::size_t x = 0; x < width; ++x, to += scale) std::fill_n(to, scale, source[x]);
    source = wide.data();
    width *= std::size_t(scale);
  }
  switch (depth) {
    case 1:
      return pack<1>(source, width, row);
    case 2:
      return pack<2>(source, width, row);
    case 4:
      // Sixteen colours, the common case: pairs, in a loop the compiler vectorises.
      for (std::size_t i = 0; i < width / 2; ++i)
        row[i] = std::uint8_t(source[2 * i] << 4 | source[2 * i + 1]);
      if (width % 2 != 0) row[width / 2] = std::uint8_t(source[width - 1] << 4);
      return;
    default:
      std::copy_n(source, width, row);
  }
}

// Compresses into a small buffer of its own and appends what comes out to out.
class Deflater {
 public:
  explicit Deflater(std::vector<std::uint8_t>& out) : out_(out) {
    ok_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, 15, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ok_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool ok() const { return ok_; }

  bool add(const std::uint8_t* bytes, std::size_t size) {
    stream_.next_in = const_cast<Bytef*>(bytes);
    stream_.avail_in = uInt(size);
    do {
      if (run(Z_NO_FLUSH) == Z_STREAM_ERROR) return false;
    } while (stream_.avail_in > 0 || stream_.avail_out == 0);
    return true;
  }

  bool finish() {
    for (;;) {
      const int result = run(Z_FINISH);
      if (result == Z_STREAM_END) return true;
      if (result == Z_STREAM_ERROR) return false;
    }
  }

 private:
  int run(int flush) {
    stream_.next_out = buffer_.data();
    stream_.avail_out = uInt(buffer_.size());
    const int result = deflate(&stream_, flush);
    out_.insert(out_.end(), buffer_.data(), buffer_.data() + (buffer_.size() - stream_.avail_out));
    return result;
  }

  std::vector<std::uint8_t>& out_;
  std::array<std::uint8_t, 16 * 1024> buffer_;
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

std::string encodePng(const IndexedImage& image, const PngOptions& options,
                      std::vector<std::uint8_t>& out) {
  const std::size_t colours = image.palette.size();
  const std::int64_t width = std::int64_t(image.width) * options.scale;
  const std::int64_t height = std::int64_t(image.height) * options.scale;
  if (options.scale < 1 || image.width < 1 || image.height < 1 || colours == 0 || colours > 256 ||
      width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) ||
      largestOf(image.pixels) >= colours)
    return "not a valid picture";
  for (const PngText& text : options.texts)
    if (!validKeyword(text.keyword) || text.text.find('\0') != std::string::npos)
      return "not a valid text for a picture: '" + text.keyword + "'";

  const int depth = bitDepthFor(colours);
  out.clear();
  out.insert(out.end(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

  std::size_t chunk = openChunk(out, "IHDR");
  appendBigEndian(out, std::uint32_t(width));
  appendBigEndian(out, std::uint32_t(height));
  // Bit depth, colour type 3 (palette), deflate, the one filter method, no interlace.
  out.insert(out.end(), {std::uint8_t(depth), 3, 0, 0, 0});
  closeChunk(out, chunk);

  chunk = openChunk(out, "PLTE");
  for (const Rgb& c : image.palette) out.insert(out.end(), {c.r, c.g, c.b});
  closeChunk(out, chunk);

  if (options.pixelsPerUnitX != 0 || options.pixelsPerUnitY != 0) {
    chunk = openChunk(out, "pHYs");
    appendBigEndian(out, options.pixelsPerUnitX);
    appendBigEndian(out, options.pixelsPerUnitY);
    out.push_back(options.unitIsMetre ? 1 : 0);  // else the unit is unknown: the ratio alone
    closeChunk(out, chunk);
  }
  for (const PngText& text : options.texts) {
    chunk = openChunk(out, "tEXt");
    out.insert(out.end(), text.keyword.begin(), text.keyword.end());
    out.push_back(0);
    out.insert(out.end(), text.text.begin(), text.text.end());
    closeChunk(out, chunk);
  }

  chunk = openChunk(out, "IDAT");
  {
    Deflater deflater(out);
    if (!deflater.ok()) return "cannot compress the picture";
    const std::size_t rowBytes = 1 + (std::size_t(width) * std::size_t(depth) + 7) / 8;
    std::vector<std::uint8_t> row(rowBytes);
    std::vector<std::uint8_t> wide(options.scale > 1 ? std::size_t(width) : 0);
    std::vector<std::uint8_t> sameAsAbove(rowBytes, 0);
    sameAsAbove[0] = kFilterUp;
    for (int y = 0; y < image.height; ++y) {
      packRow(image.pixels.data() + std::size_t(y) * std::size_t(image.width),
              std::size_t(image.width), options.scale, depth, wide, row.data());
      if (!deflater.add(row.data(), row.size())) return "cannot compress the picture";
      for (int copy = 1; copy < options.scale; ++copy)
        if (!deflater.add(sameAsAbove.data(), sameAsAbove.size()))
          return "cannot compress the picture";
    }
    if (!deflater.finish()) return "cannot compress the picture";
  }
  closeChunk(out, chunk);

  closeChunk(out, openChunk(out, "IEND"));
  return "";
}

std::string writePng(const std::string& path, const IndexedImage& image,
                     const PngOptions& options) {
  std::vector<std::uint8_t> encoded;
  if (std::string error = encodePng(image, options, encoded); !error.empty())
    return "cannot write " + path + ": " + error;
  std::string error;
  if (!writeFileAtomically(path, encoded, error)) return error;
  return "";
}

IndexedImage framebufferImage() {
  const GraphicsState& g = display().graphics;
  IndexedImage image;
  if (!g.open) return image;
  image.width = g.width;
  image.height = g.height;
  image.pixels = g.pixels;
  auto palette = modePalette(g.adapter);
  image.palette.assign(palette.begin(), palette.end());
  return image;
}

}  // namespace zelvane::platform
