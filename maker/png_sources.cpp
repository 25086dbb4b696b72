#include "maker/png_sources.h"

#include <algorithm>
#include <cmath>

namespace zelvane::maker {

namespace {

// Colours as three floats, for filtering.
struct Colour {
  float r = 0, g = 0, b = 0;
  void add(std::uint32_t rgb, float weight) {
    r += float(rgb >> 16 & 0xFF) * weight;
    g += float(rgb >> 8 & 0xFF) * weight;
    b += float(rgb & 0xFF) * weight;
  }
  void add(const Colour& c, float weight) {
    r += c.r * weight;
    g += c.g * weight;
    b += c.b * weight;
  }
  std::uint32_t packed() const {
    auto channel = [](float v) { return std::uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
  }
};

// How `target` positions take from `source` ones: each the mean of the source it covers when
// shrinking, between its two nearest when enlarging, around a circle where the texture
// repeats (across) and clamped at its ends where it need not (down).
struct Taps {
  std::vector<int> start;  // per target: its first tap
  std::vector<int> from;   // per tap: the source position
  std::vector<float> weight;
};
Taps tapsFor(int source, int target, bool wraps) {
  Taps taps;
  const double ratio = double(source) / target;
  for (int i = 0; i < target; ++i) {
    taps.start.push_back(int(taps.from.size()));
    if (ratio > 1) {
      const double low = i * ratio, high = (i + 1) * ratio;
      for (int s = int(low); s < high && s < source; ++s) {
        const double covered = std::min(high, s + 1.0) - std::max(low, double(s));
        taps.from.push_back(s);
        taps.weight.push_back(float(covered / ratio));
      }
    } else {
      const double at = (i + 0.5) * ratio - 0.5;
      const double below = std::floor(at);
      const auto wrap = [source, wraps](long s) {
        return wraps ? int(((s % source) + source) % source)
                     : int(std::clamp(s, 0L, long(source - 1)));
      };
      taps.from.push_back(wrap(long(below)));
      taps.weight.push_back(float(1 - (at - below)));
      taps.from.push_back(wrap(long(below) + 1));
      taps.weight.push_back(float(at - below));
    }
  }
  taps.start.push_back(int(taps.from.size()));
  return taps;
}

}  // namespace

base::Result<std::unique_ptr<DepthRows>> openDepthMap(const std::string& path, bool farWhite) {
  if (looksLikeJpeg(path)) {
    auto jpeg = std::make_unique<JpegDepthRows>();
    if (base::Status opened = jpeg->open(path); !opened) return base::failure(opened.error());
    return std::unique_ptr<DepthRows>(std::move(jpeg));
  }
  auto png = std::make_unique<PngDepthRows>();
  if (base::Status opened = png->open(path, farWhite); !opened)
    return base::failure(opened.error());
  return std::unique_ptr<DepthRows>(std::move(png));
}

base::Result<Tile> readTexture(const std::string& path, int tileWidth, int height, int oversample) {
  files::png::PngRowReader png;
  JpegRowReader jpeg;
  const bool isJpeg = looksLikeJpeg(path);
  Tile tile;
  if (base::Status opened =
          isJpeg ? jpeg.open(path, JpegRowReader::Rows::Rgb8, kSourceLimits)
                 : png.open(path, files::png::PngRowReader::Rows::Rgb8, kSourceLimits);
      !opened)
    return base::failure(opened.error());
  const int sourceWidth = isJpeg ? jpeg.width() : png.width();
  const int sourceHeight = isJpeg ? jpeg.height() : png.height();
  // Across at the finer resolution the rows are made in, down at the picture's.
  tile.scale = double(tileWidth) / oversample / sourceWidth;
  const int fullHeight = std::max(1, int(std::lround(sourceHeight * tile.scale)));
  tile.width = tileWidth;
  tile.height = std::min(fullHeight, std::max(1, height));
  const Taps across = tapsFor(sourceWidth, tileWidth, true);
  const Taps down = tapsFor(sourceHeight, fullHeight, false);

  // Each source row filtered across as it is read; each tile row gathers the rows it takes.
  std::vector<std::uint32_t> row(static_cast<std::size_t>(sourceWidth));
  std::vector<std::vector<Colour>> filtered;  // source rows filtered across, by index
  std::vector<Colour> gathered(static_cast<std::size_t>(tileWidth));
  int read = 0;
  auto filteredRow = [&](int index) -> base::Result<const std::vector<Colour>*> {
    if (filtered.size() <= std::size_t(index)) filtered.resize(std::size_t(index) + 1);
    while (read <= index) {
      if (base::Status status = isJpeg ? jpeg.readRow(row) : png.readRow(row); !status)
        return base::failure(status.error());
      std::vector<Colour>& out = filtered[std::size_t(read)];
      out.assign(std::size_t(tileWidth), Colour{});
      for (int x = 0; x < tileWidth; ++x)
        for (int t = across.start[std::size_t(x)]; t < across.start[std::size_t(x) + 1]; ++t)
          out[std::size_t(x)].add(row[std::size_t(across.from[std::size_t(t)])],
                                  across.weight[std::size_t(t)]);
      ++read;
    }
    return &filtered[std::size_t(index)];
  };
  tile.pixels.reserve(std::size_t(tile.width) * std::size_t(tile.height));
  for (int y = 0; y < tile.height; ++y) {
    std::fill(gathered.begin(), gathered.end(), Colour{});
    for (int t = down.start[std::size_t(y)]; t < down.start[std::size_t(y) + 1]; ++t) {
      const base::Result<const std::vector<Colour>*> source =
          filteredRow(down.from[std::size_t(t)]);
      if (!source) return base::failure(source.error());
      for (int x = 0; x < tileWidth; ++x)
        gathered[std::size_t(x)].add((**source)[std::size_t(x)], down.weight[std::size_t(t)]);
    }
    for (const Colour& c : gathered) tile.pixels.push_back(c.packed());
    // Rows above every later tap are let go: memory for a few rows, whatever the height.
    const int lowest = down.from[std::size_t(down.start[std::size_t(y) + 1] - 1)];
    for (int i = std::max(0, lowest - 8); i + 1 < lowest; ++i)
      std::vector<Colour>().swap(filtered[std::size_t(i)]);
  }
  return tile;
}

}  // namespace zelvane::maker
