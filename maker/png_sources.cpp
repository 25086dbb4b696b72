#include "maker/png_sources.h"

#include <algorithm>
#include <cmath>

namespace zelvane::maker {

base::Result<Tile> readTexture(const std::string& path, int tileWidth, int height) {
  files::png::PngRowReader reader;
  Tile tile;
  if (base::Status opened = reader.open(path, files::png::PngRowReader::Rows::Rgb8, kSourceLimits);
      !opened)
    return base::failure(opened.error());
  const int sourceWidth = reader.width(), sourceHeight = reader.height();
  const double scale = double(tileWidth) / sourceWidth;
  const int fullHeight = std::max(1, int(std::lround(sourceHeight * scale)));
  tile.width = tileWidth;
  tile.height = std::min(fullHeight, std::max(1, height));
  tile.pixels.assign(std::size_t(tile.width) * std::size_t(tile.height), 0);
  std::vector<int> columns(static_cast<std::size_t>(tileWidth));
  for (int x = 0; x < tileWidth; ++x)
    columns[std::size_t(x)] = std::min(sourceWidth - 1, int((x + 0.5) / scale));
  std::vector<std::uint32_t> row(static_cast<std::size_t>(sourceWidth));
  int sourceRow = -1;
  for (int y = 0; y < tile.height; ++y) {
    const int wanted = std::min(sourceHeight - 1, int((y + 0.5) * sourceHeight / fullHeight));
    while (sourceRow < wanted) {
      if (base::Status read = reader.readRow(row); !read) return base::failure(read.error());
      ++sourceRow;
    }
    std::uint32_t* out = tile.pixels.data() + std::size_t(y) * std::size_t(tile.width);
    for (int x = 0; x < tileWidth; ++x) out[x] = row[std::size_t(columns[std::size_t(x)])];
  }
  return tile;
}

}  // namespace zelvane::maker
