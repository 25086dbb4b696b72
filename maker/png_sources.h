#pragma once
// Depth maps and textures read from PNG and JPEG files a row at a time.
#include <memory>
#include <string>

#include "files/png/png_read.h"
#include "maker/depth_rows.h"
#include "maker/jpeg_rows.h"
#include "maker/surface.h"

namespace zelvane::maker {

// Depth maps and textures may be as large as the pictures: 16384 a side, any shape.
inline constexpr files::png::PngLimits kSourceLimits{16384, std::int64_t(16384) * 16384};

class PngDepthRows final : public DepthRows {
 public:
  // Opens path; a failure is one line naming the file. What is transparent is far: black, or
  // white for a map whose white is far.
  base::Status open(const std::string& path, bool farWhite = false) {
    return reader_.open(path, files::png::PngRowReader::Rows::Grey16, kSourceLimits, farWhite);
  }
  int width() const override { return reader_.width(); }
  int height() const override { return reader_.height(); }
  base::Status readRow(std::span<std::uint16_t> row) override { return reader_.readRow(row); }

 private:
  files::png::PngRowReader reader_;
};

class JpegDepthRows final : public DepthRows {
 public:
  base::Status open(const std::string& path) {
    return reader_.open(path, JpegRowReader::Rows::Grey16, kSourceLimits);
  }
  int width() const override { return reader_.width(); }
  int height() const override { return reader_.height(); }
  base::Status readRow(std::span<std::uint16_t> row) override { return reader_.readRow(row); }

 private:
  JpegRowReader reader_;
};

// The depth map in path, a JPEG or else a PNG, opened as PngDepthRows opens one.
base::Result<std::unique_ptr<DepthRows>> openDepthMap(const std::string& path,
                                                      bool farWhite = false);

// The texture in path, a JPEG or else a PNG, made ready for a picture height rows high whose far
// plane's separation is tileWidth finer pixels, oversample of them a picture pixel: filtered to
// tileWidth across, seamless where it repeats, and its height in proportion in picture rows,
// of which no more are kept than the picture shows. A failure is one line naming the file.
base::Result<Tile> readTexture(const std::string& path, int tileWidth, int height,
                               int oversample = 1);

}  // namespace zelvane::maker
