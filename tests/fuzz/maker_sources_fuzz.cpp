// The maker's depth maps and textures from any file, its chunks' check sums mended: rows or
// one line of reason, and a small picture made from any depth that reads, never a crash or a
// read past a row.
#include <cstdlib>

#include "maker/picture.h"
#include "maker/png_sources.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

namespace maker = zelvane::maker;

// Past this a file takes the fuzzer's time, not its search; the limits are the reader's own
// tests' concern.
constexpr long kMostPixels = 1L << 20;

void checkFailure(const zelvane::base::Status& status) {
  if (!status && (status.error().empty() || status.error().find('\n') != std::string::npos))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> mended = zelvane::tests::fuzz::withPngChecksumsMended(data, size);
  const zelvane::tests::fuzz::InputFile file(mended.data(), mended.size(), ".png");
  {
    auto depth = std::make_unique<maker::PngDepthRows>();
    const zelvane::base::Status opened = depth->open(file.path());
    checkFailure(opened);
    if (!opened) return 0;
    if (depth->width() < 1 || depth->height() < 1 || depth->width() > maker::kMaxSide ||
        depth->height() > maker::kMaxSide)
      std::abort();
    if (long(depth->width()) * depth->height() > kMostPixels) return 0;
    maker::PictureRequest request;
    request.width = 130;
    request.height = 9;
    request.viewing.eyesMm = 20;
    request.threads = 2;
    zelvane::files::png::PngStreamWriter writer(
        [](std::span<const std::uint8_t>) { return zelvane::base::Status(); });
    const maker::OpenDepth open =
        [&](int) -> zelvane::base::Result<std::unique_ptr<maker::DepthRows>> {
      return std::unique_ptr<maker::DepthRows>(std::move(depth));
    };
    checkFailure(
        maker::makePicture(request, maker::Surface::dots(maker::Dots::Grey), open, writer));
  }
  const zelvane::base::Result<maker::Tile> tile = maker::readTexture(file.path(), 17, 33);
  if (tile) {
    if (tile->width != 17 || tile->height < 1 || tile->height > 33 ||
        tile->pixels.size() != std::size_t(tile->width) * std::size_t(tile->height))
      std::abort();
  } else if (tile.error().empty() || tile.error().find('\n') != std::string::npos) {
    std::abort();
  }
  return 0;
}
