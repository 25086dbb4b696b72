#include "files/png/png_read.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "files/regular_file.h"

namespace zelvane::files::png {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
         std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// Far more chunks than any encoder writes; each costs libpng or us a little, so a file of
// nothing but empty chunks would otherwise cost time in proportion to its size.
constexpr long kMostChunks = 1'000'000;

// What is read of the file once the picture is whole: the end of an honest pixel stream and
// the chunks after it, while a stream of zeros this long inflates to no more than 4 MB.
constexpr off_t kTailAllowance = 4096;

// What libpng is given of the file: the chunks that make the pixels and their colours, each
// checked to lie within the file. Text, profiles and unknown chunks never reach libpng, so no
// number of them, however large they claim to be or inflate to, costs memory. The file is read
// in blocks: chunk headers cost no system call each.
class ChunkFilter {
 public:
  ChunkFilter(int fd, off_t size) : fd_(fd), size_(size) {}

  // Up to count bytes of the filtered file; 0 at its end; -1 on a damaged chunk or a failed read.
  ssize_t read(char* buffer, std::size_t count) {
    std::size_t given = 0;
    while (given < count) {
      if (left_ == 0 && !nextChunk()) break;
      std::size_t want = std::min<std::size_t>(count - given, std::size_t(left_));
      if (finishing_) {
        if (allowance_ == 0) break;
        want = std::min<std::size_t>(want, std::size_t(allowance_));
        allowance_ -= off_t(want);
      }
      const std::size_t got = fetch(offset_, buffer + given, want);
      if (got == 0) return fail("the file cannot be read to its end");
      given += got;
      offset_ += off_t(got);
      left_ -= off_t(got);
    }
    if (given == 0 && !error_.empty()) return -1;
    return ssize_t(given);
  }

  const std::string& error() const { return error_; }

  // The picture is whole: what follows its last row costs at most `allowance` more bytes of
  // the file, then the file reads as ended. Without this, libpng would inflate all that is
  // left of the pixel stream, which a file of a few megabytes can make gigabytes long.
  void finishWithin(off_t allowance) {
    finishing_ = true;
    allowance_ = allowance;
  }

 private:
  static bool wanted(const std::uint8_t* type) {
    static const char* const kKept[] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS",
                                        "gAMA", "cHRM", "sRGB", "sBIT", "bKGD"};
    for (const char* kept : kKept)
      if (std::memcmp(type, kept, 4) == 0) return true;
    return false;
  }

  // Moves to the next chunk to pass on, whole: header, data and check sum.
  bool nextChunk() {
    if (ended_) return false;
    if (offset_ == 0) {
      left_ = off_t(kSignature.size());
      return true;
    }
    while (true) {
      std::uint8_t header[8];
      if (offset_ + off_t(sizeof header) > size_)
        return fail("the file ends before its last part") >= 0;
      if (fetch(offset_, reinterpret_cast<char*>(header), sizeof header) != sizeof header)
        return fail("the file cannot be read to its end") >= 0;
      if (++chunks_ > kMostChunks) return fail("the file has more parts than a picture has") >= 0;
      const std::uint32_t length = bigEndian(header);
      // Each chunk's stated length must fit in what is left of the file.
      if (length > 0x7fffffffu || off_t(length) + 12 > size_ - offset_)
        return fail("a part of the file claims more bytes than the file has") >= 0;
      const off_t whole = off_t(length) + 12;
      if (wanted(header + 4)) {
        ended_ = std::memcmp(header + 4, "IEND", 4) == 0;
        left_ = whole;
        return true;
      }
      offset_ += whole;
    }
  }

  // Up to count bytes at offset, from the block held or a fresh one; 0 on a failed read.
  std::size_t fetch(off_t offset, char* out, std::size_t count) {
    if (offset < blockStart_ || offset >= blockStart_ + off_t(blockLength_)) {
      ssize_t got;
      do {
        got = ::pread(fd_, block_.data(), block_.size(), offset);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return 0;
      blockStart_ = offset;
      blockLength_ = std::size_t(got);
    }
    const std::size_t at = std::size_t(offset - blockStart_);
    const std::size_t given = std::min(count, blockLength_ - at);
    std::memcpy(out, block_.data() + at, given);
    // A header may straddle two blocks.
    if (given < count) return given + fetch(offset + off_t(given), out + given, count - given);
    return given;
  }

  int fail(const char* why) {
    if (error_.empty()) error_ = why;
    ended_ = true;
    return -1;
  }

  int fd_;
  off_t size_;
  off_t offset_ = 0;
  off_t left_ = 0;  // bytes of the current piece still to pass on
  long chunks_ = 0;
  bool ended_ = false;
  bool finishing_ = false;
  off_t allowance_ = 0;
  std::vector<char> block_ = std::vector<char>(1 << 16);
  off_t blockStart_ = 0;
  std::size_t blockLength_ = 0;
  std::string error_;
};

// The size the header states, checked against limits before anything is allocated for it.
base::Status checkHeader(int fd, off_t size, const PngLimits& limits) {
  std::uint8_t start[33];
  if (size < off_t(sizeof start) || ::pread(fd, start, sizeof start, 0) != ssize_t(sizeof start) ||
      std::memcmp(start, kSignature.data(), kSignature.size()) != 0)
    return base::failure("not a PNG file");
  if (bigEndian(start + 8) != 13 || std::memcmp(start + 12, "IHDR", 4) != 0)
    return base::failure("not a PNG file: no header");
  const std::uint32_t width = bigEndian(start + 16);
  const std::uint32_t height = bigEndian(start + 20);
  if (width == 0 || height == 0) return base::failure("the header gives no size");
  if (width > std::uint32_t(limits.maxSide) || height > std::uint32_t(limits.maxSide) ||
      std::uint64_t(width) * height > std::uint64_t(limits.maxPixels))
    return base::failure(std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, larger than a picture may be (at most " +
                         std::to_string(limits.maxSide) + " a side and " +
                         std::to_string(limits.maxPixels) + " in all)");
  return {};
}

// A descriptor of a file being read, closed when it goes, and the file's size.
struct ReadFile {
  int fd = -1;
  off_t size = 0;
  ReadFile() = default;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens path, a regular file, for reading; the failure names path.
base::Status openForReading(const std::string& path, ReadFile& file) {
  const base::Result<int> fd = openRegularFile(path);
  if (!fd) return base::failure(path + ": " + fd.error());
  file.fd = *fd;
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) return base::failure(path + ": " + std::strerror(errno));
  file.size = status.st_size;
  return {};
}

}  // namespace

base::Result<PngInfo> readPngInfo(const std::string& path) {
  ReadFile file;
  if (base::Status opened = openForReading(path, file); !opened)
    return base::failure(opened.error());
  std::uint8_t signature[8];
  if (::pread(file.fd, signature, sizeof signature, 0) != ssize_t(sizeof signature) ||
      std::memcmp(signature, kSignature.data(), kSignature.size()) != 0)
    return base::failure(path + ": not a PNG file");
  PngInfo info;
  // Only the chunks before the pixels, where ours stand, and only short texts and a few of
  // them: a file full of texts costs no more than a glance at its chunk headers.
  constexpr std::uint32_t kLongestText = 1024;
  constexpr std::size_t kMostTexts = 64;
  constexpr int kMostChunksLookedAt = 10000;
  int looked = 0;
  for (off_t offset = 8; offset + 12 <= file.size && ++looked <= kMostChunksLookedAt;) {
    std::uint8_t header[8];
    if (::pread(file.fd, header, sizeof header, offset) != ssize_t(sizeof header)) break;
    const std::uint32_t length = bigEndian(header);
    if (length > 0x7fffffffu || off_t(length) + 12 > file.size - offset) break;
    const char* type = reinterpret_cast<const char*>(header + 4);
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    const bool physical = std::memcmp(type, "pHYs", 4) == 0 && length == 9;
    const bool text = std::memcmp(type, "tEXt", 4) == 0 && length <= kLongestText &&
                      info.texts.size() < kMostTexts;
    if (physical || text) {
      // Type, data and check sum, the check sum over type and data.
      std::vector<std::uint8_t> chunk(length + 8);
      if (::pread(file.fd, chunk.data(), chunk.size(), offset + 4) != ssize_t(chunk.size())) break;
      const std::uint32_t sum = std::uint32_t(crc32(0, chunk.data(), uInt(length + 4)));
      if (sum == bigEndian(chunk.data() + 4 + length)) {
        const std::uint8_t* data = chunk.data() + 4;
        if (physical) {
          info.pixelsPerUnitX = bigEndian(data);
          info.pixelsPerUnitY = bigEndian(data + 4);
          info.unitIsMetre = data[8] == 1;
        } else {
          const auto* end = data + length;
          const auto* nul = std::find(data, end, std::uint8_t{0});
          if (nul != data && nul != end)
            info.texts.push_back({std::string(data, nul), std::string(nul + 1, end)});
        }
      }
    }
    offset += off_t(length) + 12;
  }
  return info;
}

struct PngRowReader::State {
  std::string path;
  ReadFile file;
  std::unique_ptr<ChunkFilter> filter;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string message;  // libpng's, when it gives up
  Rows rows = Rows::Grey16;
  int width = 0;
  int height = 0;
  int bytesAValue = 1;   // after the transformations: 1 or 2
  int valuesAPixel = 1;  // 1 grey, 3 RGB
  std::size_t rowBytes = 0;
  int nextRow = 0;
  std::vector<std::uint8_t> row;
  bool interlaced = false;
  bool broken = false;              // libpng gave up: no more rows are asked of it
  std::vector<std::uint8_t> whole;  // an interlaced picture, read at the first row
  std::vector<png_bytep> pointers;  // its rows; here, so that a failure's jump leaks nothing
  std::int64_t rowsToMake = 0;      // rows libpng makes over all passes
  std::int64_t rowsMade = 0;
  bool complete = false;  // every row made: what fails after this is only the file's tail

  ~State() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
  base::Failure failed() const {
    const std::string& why = !filter || filter->error().empty() ? message : filter->error();
    return base::failure(path + ": " + (why.empty() ? "the picture cannot be read" : why));
  }
  base::Failure failed(const std::string& why) const { return base::failure(path + ": " + why); }
};

namespace {

void onPngError(png_structp png, png_const_charp message) {
  static_cast<std::string*>(png_get_error_ptr(png))->assign(message);
  png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// Called for each row libpng makes, before it is handed out; the last one tells the filter to
// let the rest of the stream go unread.
void countRow(png_structp png, png_row_infop, png_bytep) {
  auto* state = static_cast<PngRowReader::State*>(png_get_user_transform_ptr(png));
  if (++state->rowsMade == state->rowsToMake) {
    state->complete = true;
    state->filter->finishWithin(kTailAllowance);
  }
}

void readFromFilter(png_structp png, png_bytep data, std::size_t length) {
  auto* filter = static_cast<ChunkFilter*>(png_get_io_ptr(png));
  if (filter->read(reinterpret_cast<char*>(data), length) != ssize_t(length))
    png_error(png, "the file ends before its last part");
}

}  // namespace

PngRowReader::PngRowReader() = default;
PngRowReader::~PngRowReader() = default;
int PngRowReader::width() const {
  return state_ ? state_->width : 0;
}
int PngRowReader::height() const {
  return state_ ? state_->height : 0;
}

base::Status PngRowReader::open(const std::string& path, Rows rows, const PngLimits& limits,
                                bool onWhite) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  s.rows = rows;
  if (base::Status opened = openForReading(path, s.file); !opened) return opened;
  if (base::Status header = checkHeader(s.file.fd, s.file.size, limits); !header)
    return s.failed(header.error());
  s.filter = std::make_unique<ChunkFilter>(s.file.fd, s.file.size);
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.message, onPngError, onPngWarning);
  if (s.png == nullptr) return s.failed("cannot start reading");
  s.info = png_create_info_struct(s.png);
  if (s.info == nullptr) return s.failed("cannot start reading");
  png_set_read_fn(s.png, s.filter.get(), readFromFilter);
  png_set_user_limits(s.png, png_uint_32(limits.maxSide), png_uint_32(limits.maxSide));
  // Each chunk's check sum is still checked; the pixel stream's own second sum costs the
  // one reading thread a tenth of its time and guards against nothing the first misses.
  png_set_option(s.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  if (setjmp(png_jmpbuf(s.png))) return s.failed();

  png_read_info(s.png, s.info);
  const int colour = png_get_color_type(s.png, s.info);
  const int depth = png_get_bit_depth(s.png, s.info);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
  // Transparent parts are composed on black, as readPng shows them, or on white: for a depth
  // map, whichever is far.
  if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
  if ((colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.png, s.info, PNG_INFO_tRNS)) {
    png_color_16 background{};
    if (onWhite) {
      const auto white = png_uint_16(depth == 16 ? 65535 : 255);
      background.red = background.green = background.blue = background.gray = white;
    }
    png_set_background_fixed(s.png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
  }
  const bool colourful = (colour & PNG_COLOR_MASK_COLOR) != 0;
  if (rows == Rows::Grey16) {
    if (colourful) png_set_rgb_to_gray_fixed(s.png, 1, -1, -1);
    s.valuesAPixel = 1;
    s.bytesAValue = depth == 16 ? 2 : 1;
  } else {
    if (!colourful) png_set_gray_to_rgb(s.png);
    if (depth == 16) png_set_scale_16(s.png);
    s.valuesAPixel = 3;
    s.bytesAValue = 1;
  }
  const int passes = png_set_interlace_handling(s.png);
  png_set_read_user_transform_fn(s.png, countRow);
  png_set_user_transform_info(s.png, &s, 0, 0);
  png_read_update_info(s.png, s.info);
  s.width = int(png_get_image_width(s.png, s.info));
  s.height = int(png_get_image_height(s.png, s.info));
  // A pass with no column in the picture makes no rows.
  for (int pass = 0; pass < (passes > 1 ? 7 : 1); ++pass)
    if (passes == 1)
      s.rowsToMake = s.height;
    else if (PNG_PASS_COLS(png_uint_32(s.width), pass) != 0)
      s.rowsToMake += PNG_PASS_ROWS(png_uint_32(s.height), pass);
  s.rowBytes = png_get_rowbytes(s.png, s.info);
  if (s.rowBytes != std::size_t(s.width) * std::size_t(s.valuesAPixel * s.bytesAValue))
    return s.failed("a kind of PNG this reader does not know");
  // Each pass fills in the rows again, so the rows are all held until the last pass; they are
  // read at the first row, so that a look at the size costs only the header.
  s.interlaced = passes > 1;
  if (s.interlaced && std::int64_t(s.rowBytes) * s.height > kMostHeldBytes)
    return s.failed("interlaced and larger than " + std::to_string(kMostHeldBytes >> 20) +
                    " MiB of rows, too large to read whole; save it without interlacing");
  s.row.resize(s.rowBytes);
  return {};
}

// The whole of an interlaced picture, into state_->whole.
base::Status PngRowReader::readWhole() {
  State& s = *state_;
  s.whole.resize(s.rowBytes * std::size_t(s.height));
  s.pointers.resize(std::size_t(s.height));
  for (int y = 0; y < s.height; ++y)
    s.pointers[std::size_t(y)] = &s.whole[s.rowBytes * std::size_t(y)];
  if (setjmp(png_jmpbuf(s.png))) return s.complete ? base::Status() : s.failed();
  png_read_image(s.png, s.pointers.data());
  return {};
}

// Row nextRow into state_->row (or points it into whole): empty on success.
base::Status PngRowReader::nextRow() {
  if (!state_ || state_->png == nullptr) return base::failure("no picture is open");
  State& s = *state_;
  if (s.nextRow >= s.height) return s.failed("no more rows");
  if (s.broken) return s.failed();
  if (s.interlaced && s.whole.empty())
    if (base::Status read = readWhole(); !read) {
      s.broken = true;
      return read;
    }
  if (!s.interlaced) {
    // The last row is whole before libpng ends the stream, so a failure there is the tail's.
    if (setjmp(png_jmpbuf(s.png))) {
      if (!s.complete) {
        s.broken = true;
        return s.failed();
      }
      ++s.nextRow;
      return {};
    }
    png_read_row(s.png, s.row.data(), nullptr);
  } else {
    std::copy_n(s.whole.begin() + std::ptrdiff_t(s.rowBytes) * s.nextRow, s.rowBytes,
                s.row.begin());
  }
  ++s.nextRow;
  return {};
}

base::Status PngRowReader::readRow(std::span<std::uint16_t> grey) {
  if (!state_ || state_->rows != Rows::Grey16 || grey.size() != std::size_t(state_->width))
    return base::failure("not a row of this picture");
  if (state_->row.empty()) state_->row.resize(state_->rowBytes);
  if (base::Status read = nextRow(); !read) return read;
  // Restricted, so the widening is done sixteen bytes at a time: the row is read on the one
  // thread that feeds all the others.
  const std::uint8_t* __restrict bytes = state_->row.data();
  std::uint16_t* __restrict out = grey.data();
  const std::size_t count = grey.size();
  if (state_->bytesAValue == 2) {
    for (std::size_t x = 0; x < count; ++x)
      out[x] = std::uint16_t(bytes[2 * x] << 8 | bytes[2 * x + 1]);
  } else {
    for (std::size_t x = 0; x < count; ++x) out[x] = std::uint16_t(bytes[x] * 257);
  }
  return {};
}

base::Status PngRowReader::readRow(std::span<std::uint32_t> rgb) {
  if (!state_ || state_->rows != Rows::Rgb8 || rgb.size() != std::size_t(state_->width))
    return base::failure("not a row of this picture");
  if (state_->row.empty()) state_->row.resize(state_->rowBytes);
  if (base::Status read = nextRow(); !read) return read;
  const std::uint8_t* bytes = state_->row.data();
  for (std::size_t x = 0; x < rgb.size(); ++x)
    rgb[x] =
        std::uint32_t(bytes[3 * x]) << 16 | std::uint32_t(bytes[3 * x + 1]) << 8 | bytes[3 * x + 2];
  return {};
}

base::Result<base::RgbImage> readPng(const std::string& path, const PngLimits& limits) {
  PngRowReader reader;
  if (base::Status opened = reader.open(path, PngRowReader::Rows::Rgb8, limits); !opened)
    return base::failure(opened.error());
  base::RgbImage image;
  image.width = reader.width();
  image.height = reader.height();
  image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
  for (int y = 0; y < image.height; ++y)
    if (base::Status read = reader.readRow(
            std::span(image.pixels)
                .subspan(std::size_t(y) * std::size_t(image.width), std::size_t(image.width)));
        !read)
      return base::failure(read.error());
  return image;
}

}  // namespace zelvane::files::png
