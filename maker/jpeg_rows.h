#pragma once
// A JPEG read a row at a time from the top with libjpeg-turbo, as PngRowReader reads a PNG:
// depth maps and textures from a camera or a drawing program.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/result.h"
#include "files/png/png_read.h"

namespace zelvane::maker {

// Whether the file starts as a JPEG does; false when it cannot be read.
bool looksLikeJpeg(const std::string& path);

class JpegRowReader {
 public:
  enum class Rows { Grey16, Rgb8 };

  JpegRowReader();
  JpegRowReader(const JpegRowReader&) = delete;
  JpegRowReader& operator=(const JpegRowReader&) = delete;
  ~JpegRowReader();

  // Opens path and reads its header; the size it states is checked against limits before
  // anything is allocated for it. Grey16 makes colour grey by its luminance, Rgb8 shows grey
  // as grey. Only a regular file is read. A failure is one line: the path and the reason.
  base::Status open(const std::string& path, Rows rows, const files::png::PngLimits& limits);
  int width() const;
  int height() const;
  // The next row, width() values: grey 0 to 65535, or 0xRRGGBB. A file that ends early fails
  // here, as a PNG's does, instead of showing grey for what is missing.
  base::Status readRow(std::span<std::uint16_t> grey);
  base::Status readRow(std::span<std::uint32_t> rgb);

 private:
  struct State;
  base::Status nextRow();
  std::unique_ptr<State> state_;
};

}  // namespace zelvane::maker
