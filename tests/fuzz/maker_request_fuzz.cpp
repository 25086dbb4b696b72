// A whole maker request from any bytes: its size, viewing, dots or texture, marks, seed, frames
// and depth, small enough for the fuzzer's time. Either it is refused with one line of reason or it
// makes a picture, the same bytes on one thread as on three, which reads back at its size.
#include <cstdlib>

#include "files/png/png_read.h"
#include "maker/picture.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

namespace maker = zelvane::maker;
namespace png = zelvane::files::png;

// The picture's bytes, or empty with the reason in error.
std::vector<std::uint8_t> make(maker::PictureRequest request, int threads,
                               const maker::Surface& surface, int depthWidth, int depthHeight,
                               const std::vector<std::uint16_t>& levels, std::string& error) {
  request.threads = threads;
  std::vector<std::uint8_t> file;
  png::PngStreamWriter writer([&](std::span<const std::uint8_t> part) {
    file.insert(file.end(), part.begin(), part.end());
    return zelvane::base::Status();
  });
  const maker::OpenDepth open =
      [&](int) -> zelvane::base::Result<std::unique_ptr<maker::DepthRows>> {
    return std::unique_ptr<maker::DepthRows>(
        std::make_unique<maker::HeldDepth>(depthWidth, depthHeight, levels));
  };
  if (const zelvane::base::Status made = maker::makePicture(request, surface, open, writer);
      !made) {
    error = made.error();
    return {};
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelvane::tests::fuzz::Fields fields(data, size);
  maker::PictureRequest request;
  request.width = fields.in(1, 64);
  request.height = fields.in(1, 6);
  request.viewing.eyesMm = fields.in(1, 400) / 4.0;
  request.viewing.dpi = fields.in(1, 100);
  request.viewing.depthOfField = fields.in(1, 100) / 100.0;
  request.viewing.crossEyed = (fields.byte() & 1) != 0;
  request.farWhite = (fields.byte() & 1) != 0;
  request.marks = (fields.byte() & 1) != 0;
  request.seed = fields.word();
  request.oversample = fields.in(1, maker::kMostOversample / 2);
  request.freshDots = (fields.byte() & 1) != 0;
  request.frames = fields.in(1, 2);
  request.compressionLevel = fields.in(0, 12);
  const int kind = fields.in(0, 3);
  maker::Tile tile;
  if (kind == 3) {
    tile.width = fields.in(1, 32);
    tile.height = fields.in(1, 8);
    for (int i = 0; i < tile.width * tile.height; ++i)
      tile.pixels.push_back(fields.word() & 0xFFFFFF);
  }
  const maker::Surface surface = kind == 3
                                     ? maker::Surface::texture(tile)
                                     : maker::Surface::dots(kind == 0   ? maker::Dots::BlackWhite
                                                            : kind == 1 ? maker::Dots::Grey
                                                                        : maker::Dots::Colour);
  const int depthWidth = fields.in(1, 32), depthHeight = fields.in(1, 16);
  std::vector<std::uint16_t> levels;
  for (int i = 0; i < depthWidth * depthHeight; ++i)
    levels.push_back(std::uint16_t(fields.byte() << 8 | fields.byte()));

  if (const zelvane::base::Status fits = maker::checkRequest(request); !fits) {
    if (fits.error().empty() || fits.error().find('\n') != std::string::npos) std::abort();
    return 0;
  }
  std::string oneError, threeError;
  const std::vector<std::uint8_t> one =
      make(request, 1, surface, depthWidth, depthHeight, levels, oneError);
  // Three threads cost the fuzzer four times its time in their starting and handing over, so
  // they make one request in four, chosen by the seed, which the fuzzer varies as it likes.
  if ((request.seed & 3) == 0) {
    const std::vector<std::uint8_t> three =
        make(request, 3, surface, depthWidth, depthHeight, levels, threeError);
    if (one != three || oneError != threeError) std::abort();
  }
  if (one.empty()) {
    if (oneError.empty() || oneError.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const zelvane::tests::fuzz::InputFile file(one.data(), one.size(), ".png");
  const zelvane::base::Result<zelvane::base::RgbImage> image = png::readPng(file.path());
  if (!image || image->width != request.width || image->height != request.height) std::abort();
  return 0;
}
