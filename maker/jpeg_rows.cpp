/*
 * Decodes a JPEG through libjpeg one row at a time, as 16-bit grey levels or packed RGB, whichever
 * open was asked for. open checks the header's size and colours before decoding starts; each
 * readRow then checks its span and has nextRow decode into a shared byte buffer, which it widens
 * or packs for the caller. A libjpeg error jumps back to the latest setjmp and comes out as a
 * failure with the path in front.
 */
#include "maker/jpeg_rows.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "files/regular_file.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace zelvane::maker {
namespace {

// libjpeg's errors end in error_exit, which must not return: it jumps back to the call that
// set `back`, with the library's message kept.
struct Errors {
  // Must stay the first member: the callbacks get a pointer to the manager and cast it to the
  // whole Errors.
  jpeg_error_mgr manager{};
  std::jmp_buf back{};
  std::string message;
  bool endedEarly = false;
};

void exitWithError(j_common_ptr info) {
  Errors& errors = *reinterpret_cast<Errors*>(info->err);
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  errors.message = text;
  std::longjmp(errors.back, 1);
}

// Warnings are quiet, but for the one that says the data ran out: libjpeg goes on with grey.
void noteWarning(j_common_ptr info, int level) {
  Errors& errors = *reinterpret_cast<Errors*>(info->err);
  // libjpeg passes a negative level for a warning, and 0 or more for trace messages.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) errors.endedEarly = true;
}

}  // namespace

// Goes by the first three bytes, not the name; a file that cannot be opened or is shorter than
// that is no JPEG.
bool looksLikeJpeg(const std::string& path) {
  const base::Result<int> fd = files::openRegularFile(path);
  if (!fd) return false;
  unsigned char start[3] = {};
  const bool jpeg = ::pread(*fd, start, sizeof start, 0) == ssize_t(sizeof start) &&
                    start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
  ::close(*fd);
  return jpeg;
}

struct JpegRowReader::State {
  std::string path;
  Rows rows = Rows::Grey16;
  std::FILE* file = nullptr;
  jpeg_decompress_struct info{};
  Errors errors;
  bool started = false;  // jpeg_create_decompress done
  int nextRow = 0;
  std::vector<JSAMPLE> row;

  ~State() {
    // The decompressor goes before the file it reads from, and only if it was created.
    if (started) jpeg_destroy_decompress(&info);
    if (file != nullptr) std::fclose(file);
  }
  base::Failure failed(const std::string& why) const { return base::failure(path + ": " + why); }
  base::Failure failedInLibrary() const {
    return failed(errors.message.empty() ? "the picture cannot be read" : errors.message);
  }
};

JpegRowReader::JpegRowReader() = default;
JpegRowReader::~JpegRowReader() = default;

int JpegRowReader::width() const {
  return state_ ? int(state_->info.output_width) : 0;
}
int JpegRowReader::height() const {
  return state_ ? int(state_->info.output_height) : 0;
}

base::Status JpegRowReader::open(const std::string& path, Rows rows,
                                 const files::png::PngLimits& limits) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  s.rows = rows;
  const base::Result<int> fd = files::openRegularFile(path);
  if (!fd) return s.failed(fd.error());
  // On success the FILE owns the descriptor and State closes it; on failure the descriptor is
  // still ours to close.
  s.file = ::fdopen(*fd, "rb");
  if (s.file == nullptr) {
    ::close(*fd);
    return s.failed("cannot be read");
  }
  s.info.err = jpeg_std_error(&s.errors.manager);
  s.errors.manager.error_exit = exitWithError;
  s.errors.manager.emit_message = noteWarning;
  // Errors in the calls below land here. What they have allocated hangs on State, so the jump
  // leaves nothing behind in this frame.
  if (setjmp(s.errors.back)) return s.failedInLibrary();
  jpeg_create_decompress(&s.info);
  s.started = true;
  // A progressive file is held whole while it is decoded: as much as a large PNG that is
  // interlaced may take, and no more.
  s.info.mem->max_memory_to_use = files::png::PngRowReader::kMostHeldBytes;
  jpeg_stdio_src(&s.info, s.file);
  jpeg_read_header(&s.info, TRUE);
  const auto width = std::uint64_t(s.info.image_width), height = std::uint64_t(s.info.image_height);
  if (width == 0 || height == 0) return s.failed("the header gives no size");
  // Checked before jpeg_start_decompress allocates for the picture. The product is taken in 64
  // bits: 65500 x 65500 would overflow 32.
  if (width > std::uint64_t(limits.maxSide) || height > std::uint64_t(limits.maxSide) ||
      width * height > std::uint64_t(limits.maxPixels))
    return s.failed(std::to_string(width) + " x " + std::to_string(height) +
                    " pixels, larger than a picture may be (at most " +
                    std::to_string(limits.maxSide) + " a side and " +
                    std::to_string(limits.maxPixels) + " in all)");
  // libjpeg turns any of its colour spaces into grey or RGB itself; CMYK it cannot.
  const bool cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
  if (cmyk) return s.failed("a CMYK JPEG; save it as RGB or grey");
  // Set between the two calls: jpeg_read_header fills in a default, and jpeg_start_decompress
  // fixes the choice along with the output size used below.
  s.info.out_color_space = rows == Rows::Grey16 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&s.info);
  s.row.resize(std::size_t(s.info.output_width) * std::size_t(s.info.output_components));
  return {};
}

base::Status JpegRowReader::nextRow() {
  if (!state_ || !state_->started) return base::failure("no picture is open");
  State& s = *state_;
  if (s.nextRow >= int(s.info.output_height)) return s.failed("no more rows");
  // Set anew for each row, since the frame that open's setjmp saved is gone once open returns.
  if (setjmp(s.errors.back)) return s.failedInLibrary();
  JSAMPROW rows[1] = {s.row.data()};
  // libjpeg still delivers a row when the data has run out, filled in by itself, so the count
  // alone is not enough. endedEarly is not cleared, so later calls fail too.
  if (jpeg_read_scanlines(&s.info, rows, 1) != 1 || s.errors.endedEarly)
    return s.failed("the file ends before its last row");
  ++s.nextRow;
  return {};
}

base::Status JpegRowReader::readRow(std::span<std::uint16_t> grey) {
  if (!state_ || state_->rows != Rows::Grey16 || grey.size() != std::size_t(width()))
    return base::failure("not a row of this picture");
  if (base::Status read = nextRow(); !read) return read;
  // 257 spreads 8 bits over all 16: 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
  for (std::size_t x = 0; x < grey.size(); ++x) grey[x] = std::uint16_t(state_->row[x] * 257);
  return {};
}

base::Status JpegRowReader::readRow(std::span<std::uint32_t> rgb) {
  if (!state_ || state_->rows != Rows::Rgb8 || rgb.size() != std::size_t(width()))
    return base::failure("not a row of this picture");
  if (base::Status read = nextRow(); !read) return read;
  const JSAMPLE* bytes = state_->row.data();
  // Bytes 0x12, 0x34, 0x56 become 0x00123456, with the top byte left 0.
  for (std::size_t x = 0; x < rgb.size(); ++x)
    rgb[x] =
        std::uint32_t(bytes[3 * x]) << 16 | std::uint32_t(bytes[3 * x + 1]) << 8 | bytes[3 * x + 2];
  return {};
}

}  // namespace zelvane::maker
