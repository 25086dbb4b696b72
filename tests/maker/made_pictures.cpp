#include "tests/maker/made_pictures.h"

#include <gtest/gtest.h>

#include "files/png/png_read.h"
#include "tests/harness.h"

namespace zelvane::tests {

DepthMap flatMap(int width, int height) {
  return {width, height, std::vector<std::uint16_t>(std::size_t(width) * height, 0)};
}

maker::PictureRequest request(int width, int height, std::uint64_t seed) {
  maker::PictureRequest r;
  r.width = width;
  r.height = height;
  r.seed = seed;
  r.marks = false;
  r.threads = 3;
  return r;
}

std::vector<std::uint8_t> make(const maker::PictureRequest& r, const maker::Surface& surface,
                               const std::vector<DepthMap>& maps) {
  std::vector<std::uint8_t> bytes;
  files::png::PngStreamWriter writer([&](std::span<const std::uint8_t> part) {
    bytes.insert(bytes.end(), part.begin(), part.end());
    return base::Status();
  });
  maker::PictureRequest frames = r;
  frames.frames = int(maps.size());
  const base::Status made = maker::makePicture(
      frames, surface,
      [&](int frame) -> base::Result<std::unique_ptr<maker::DepthRows>> {
        const DepthMap& map = maps.at(std::size_t(frame));
        return std::unique_ptr<maker::DepthRows>(
            std::make_unique<maker::HeldDepth>(map.width, map.height, map.levels));
      },
      writer);
  EXPECT_TRUE(made) << made.error();
  return bytes;
}

base::RgbImage decode(const std::vector<std::uint8_t>& bytes) {
  const TempFolder folder;
  folder.write("picture.png", bytes);
  base::Result<base::RgbImage> image =
      files::png::readPng((folder.path() / "picture.png").string());
  EXPECT_TRUE(image) << image.error();
  return image ? *image : base::RgbImage{};
}

}  // namespace zelvane::tests
