#pragma once
// PNG files written a band of rows at a time, for pictures too large to hold whole: the rows
// are filtered and compressed on any thread, in pieces, and written in order as they come.
// Also animated PNG (APNG), one frame after another.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/result.h"
#include "files/png/png_write.h"

namespace zelvane::files::png {

enum class PngColour { Palette, Rgb };

struct PngStreamHeader {
  int width = 0;
  int height = 0;
  PngColour colour = PngColour::Palette;
  int bitDepth = 8;                  // a palette's 1, 2, 4 or 8; RGB: 8
  std::vector<base::Rgb> palette;    // 1 to 256 colours for a palette picture
  std::uint32_t pixelsPerUnitX = 0;  // both 0: no pHYs chunk
  std::uint32_t pixelsPerUnitY = 0;
  bool unitIsMetre = false;
  std::vector<base::PngText> texts;
  int frames = 1;  // more than one: an animated PNG, each frame the whole picture
  int frameDelayMs = 100;
};

// The bytes of one stored row, its filter byte first.
std::size_t pngRowBytes(const PngStreamHeader& header);

// One row into out (pngRowBytes long), with filter byte 0: palette indices packed at the
// header's depth, or 0xRRGGBB pixels as three bytes each.
void packPaletteRow(std::span<const std::uint8_t> indices, int bitDepth, std::uint8_t* out);
void packRgbRow(std::span<const std::uint32_t> pixels, std::uint8_t* out);

// Whole stored rows compressed on their own into a part of a deflate stream that the next
// piece continues: it ends on a byte and is never the last block. Level 0 stores the rows;
// 1 to 12 as libdeflate's levels.
struct PngPiece {
  std::vector<std::uint8_t> deflated;
  std::uint32_t adler = 1;  // of the rows themselves
  std::size_t rowBytes = 0;
};
// Any thread; each piece on its own.
base::Status deflatePiece(std::span<const std::uint8_t> rows, int level, PngPiece& piece);

// Writes a PNG through sink in order: begin, then for each frame beginFrame, its pieces from
// the top row down and endFrame, then finish. After a failure nothing more is written, and
// every later call gives the first failure again.
class PngStreamWriter {
 public:
  using Sink = std::function<base::Status(std::span<const std::uint8_t>)>;
  explicit PngStreamWriter(Sink sink) : sink_(std::move(sink)) {}

  base::Status begin(const PngStreamHeader& header);
  base::Status beginFrame();
  base::Status append(const PngPiece& piece);
  base::Status endFrame();
  base::Status finish();

 private:
  base::Status writeChunk(const char (&type)[5], std::span<const std::uint8_t> data);
  base::Status fail(std::string reason);
  base::Status failedBefore() const;

  Sink sink_;
  PngStreamHeader header_;
  std::string error_;
  int framesBegun_ = 0;
  bool inFrame_ = false;
  bool frameDataStarted_ = false;
  std::uint32_t sequence_ = 0;  // of an animation's fcTL and fdAT chunks
  std::uint32_t adler_ = 1;
  std::uint64_t frameBytes_ = 0;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace zelvane::files::png
