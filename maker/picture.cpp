#include "maker/picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zelvane::maker {
namespace {

constexpr int kBandPixels = 1 << 17;

// A band of picture rows and the depth rows it samples.
struct Band {
  int frame = 0;
  int top = 0;
  int rows = 0;
  std::vector<std::uint16_t> depth;  // the depth rows it needs, each a source row long
  std::vector<int> low, high;        // per picture row: which of those rows it samples
  std::vector<float> weight;
  platform::PngPiece piece;
  base::Status made;
  std::atomic<bool> done = false;
};

// What a thread keeps from band to band.
struct Workshop {
  RowShop row;
  std::vector<std::uint8_t> stored;
};

class Maker {
 public:
  Maker(const PictureRequest& request, const Surface& surface,
        const platform::PngStreamHeader& header)
      : surface_(surface),
        header_(header),
        rowMaker_({request.width, request.height, request.viewing, request.farWhite, request.marks,
                   request.seed},
                  surface) {}

  void setSource(int sourceWidth, int sourceHeight) {
    rowMaker_.setSource(sourceWidth, sourceHeight);
  }
  const std::vector<Sample>& rows() const { return rowMaker_.rows(); }

  void make(Band& band, Workshop& shop) const {
    const std::size_t rowBytes = platform::pngRowBytes(header_);
    const auto sourceWidth = std::size_t(rowMaker_.sourceWidth());
    shop.stored.resize(rowBytes * std::size_t(band.rows));
    for (int i = 0; i < band.rows; ++i) {
      const int y = band.top + i;
      const std::uint16_t* low =
          band.depth.data() + std::size_t(band.low[std::size_t(i)]) * sourceWidth;
      const std::uint16_t* high =
          band.depth.data() + std::size_t(band.high[std::size_t(i)]) * sourceWidth;
      rowMaker_.makeRow(band.frame, y, low, high, band.weight[std::size_t(i)], shop.row);
      std::uint8_t* out = shop.stored.data() + rowBytes * std::size_t(i);
      if (surface_.paletted())
        platform::packPaletteRow(shop.row.indices, header_.bitDepth, out);
      else
        platform::packRgbRow(shop.row.pixels, out);
    }
    // Random dots do not compress; a texture repeats along the row and does.
    const int level = surface_.isRandom() ? 0 : 1;
    band.made = platform::deflatePiece(shop.stored, level, band.piece);
  }

 private:
  const Surface& surface_;
  const platform::PngStreamHeader& header_;
  RowMaker rowMaker_;
};

// Threads that make bands as the reading thread hands them out.
class Workers {
 public:
  Workers(const Maker& maker, int count) : maker_(maker) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
  }
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  void hand(Band* band) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(band);
    }
    wake_.notify_one();
  }
  void waitFor(const Band& band) {
    std::unique_lock lock(mutex_);
    doneSignal_.wait(lock, [&] { return band.done.load(); });
  }

 private:
  void work() {
    Workshop shop;
    while (true) {
      Band* band = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        band = queue_.front();
        queue_.pop_front();
      }
      maker_.make(*band, shop);
      {
        std::lock_guard lock(mutex_);
        band->done = true;
      }
      doneSignal_.notify_all();
    }
  }

  const Maker& maker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable doneSignal_;
  std::deque<Band*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

platform::PngStreamHeader headerFor(const PictureRequest& request, const Surface& surface) {
  platform::PngStreamHeader header;
  header.width = request.width;
  header.height = request.height;
  if (surface.paletted()) {
    header.colour = platform::PngColour::Palette;
    header.palette = surface.palette();
    header.bitDepth = platform::paletteBitDepth(header.palette.size());
  } else {
    header.colour = platform::PngColour::Rgb;
    header.bitDepth = 8;
  }
  header.pixelsPerUnitX = header.pixelsPerUnitY = request.pixelsPerMetre;
  header.unitIsMetre = request.pixelsPerMetre != 0;
  header.texts = request.texts;
  header.frames = request.frames;
  header.frameDelayMs = request.frameDelayMs;
  return header;
}

// One frame: reads the depth rows as the bands need them, hands the bands out, and writes
// each as soon as it and those above it are made.
base::Status makeFrame(int frame, DepthRows& depth, Maker& maker, Workers* workers, int threads,
                       platform::PngStreamWriter& writer, const PictureRequest& request) {
  maker.setSource(depth.width(), depth.height());
  const std::vector<Sample>& rows = maker.rows();
  const int sourceWidth = depth.width();
  // A depth map wider than the picture holds its own rows in each band: it sets the size.
  const int bandRows = rowsABand(std::max(request.width, sourceWidth));
  const std::size_t inFlight = std::size_t(std::max(1, threads) * 2 + 2);

  // The depth rows some picture row samples; the others are read and dropped.
  std::vector<bool> needed(std::size_t(depth.height()), false);
  for (const Sample& s : rows) needed[std::size_t(s.low)] = needed[std::size_t(s.high)] = true;
  std::deque<std::pair<int, std::vector<std::uint16_t>>> held;
  int nextSourceRow = 0;
  std::vector<std::uint16_t> spare(static_cast<std::size_t>(sourceWidth));
  std::vector<std::vector<std::uint16_t>> unused;

  std::deque<std::unique_ptr<Band>> pending;
  std::vector<std::unique_ptr<Band>> spares;
  // However the frame ends, no thread is left working on a band that is gone.
  struct Drain {
    std::deque<std::unique_ptr<Band>>& pending;
    Workers* workers;
    ~Drain() {
      if (workers != nullptr)
        for (const auto& band : pending) workers->waitFor(*band);
    }
  } drain{pending, workers};
  Workshop ownShop;
  auto writeFront = [&]() -> base::Status {
    Band& front = *pending.front();
    if (workers != nullptr) workers->waitFor(front);
    if (!front.made) return front.made;
    base::Status written = writer.append(front.piece);
    // Its buffers serve a later band: no fresh pages to fault in for each.
    spares.push_back(std::move(pending.front()));
    pending.pop_front();
    return written;
  };

  if (base::Status status = writer.beginFrame(); !status) return status;
  for (int top = 0; top < request.height; top += bandRows) {
    std::unique_ptr<Band> band;
    if (spares.empty()) {
      band = std::make_unique<Band>();
    } else {
      band = std::move(spares.back());
      spares.pop_back();
      band->depth.clear();
      band->low.clear();
      band->high.clear();
      band->weight.clear();
      band->made = {};
      band->done = false;
    }
    band->frame = frame;
    band->top = top;
    band->rows = std::min(bandRows, request.height - top);
    const int deepest = rows[std::size_t(top + band->rows - 1)].high;
    for (; nextSourceRow <= deepest; ++nextSourceRow) {
      if (base::Status status = depth.readRow(spare); !status) return status;
      if (!needed[std::size_t(nextSourceRow)]) continue;
      held.emplace_back(nextSourceRow, std::move(spare));
      // A row no band needs any more holds the next one: no fresh pages on this thread,
      // which feeds all the others.
      if (unused.empty()) {
        spare.resize(std::size_t(sourceWidth));
      } else {
        spare = std::move(unused.back());
        unused.pop_back();
      }
    }
    const int shallowest = rows[std::size_t(top)].low;
    while (!held.empty() && held.front().first < shallowest) {
      unused.push_back(std::move(held.front().second));
      held.pop_front();
    }
    // The band's own copy of the rows it samples, in order.
    band->depth.reserve(held.size() * std::size_t(sourceWidth));
    std::vector<int> sourceRowAt;
    for (const auto& [index, row] : held) {
      if (index > deepest) break;
      sourceRowAt.push_back(index);
      band->depth.insert(band->depth.end(), row.begin(), row.end());
    }
    auto position = [&](int sourceRow) {
      return int(std::lower_bound(sourceRowAt.begin(), sourceRowAt.end(), sourceRow) -
                 sourceRowAt.begin());
    };
    for (int i = 0; i < band->rows; ++i) {
      const Sample& s = rows[std::size_t(top + i)];
      band->low.push_back(position(s.low));
      band->high.push_back(position(s.high));
      band->weight.push_back(s.weight);
    }

    Band* made = band.get();
    pending.push_back(std::move(band));
    if (workers != nullptr) {
      workers->hand(made);
    } else {
      maker.make(*made, ownShop);
      made->done = true;
    }
    // Write what is ready in order; wait for the oldest only when enough are in hand.
    while (!pending.empty() &&
           (pending.size() >= inFlight || pending.front()->done.load() || workers == nullptr))
      if (base::Status status = writeFront(); !status) return status;
  }
  while (!pending.empty())
    if (base::Status status = writeFront(); !status) return status;
  return writer.endFrame();
}

}  // namespace

int rowsABand(int width) {
  return std::clamp(kBandPixels / std::max(1, width), 1, 64);
}

base::Status checkRequest(const PictureRequest& request) {
  using base::failure;
  if (request.width < 1 || request.height < 1 || request.width > kMaxSide ||
      request.height > kMaxSide)
    return failure("a picture of " + std::to_string(request.width) + " x " +
                   std::to_string(request.height) + " pixels: each side must be 1 to " +
                   std::to_string(kMaxSide));
  const Viewing& v = request.viewing;
  if (!(v.eyesMm > 0) || !(v.dpi > 0) || !(v.depthOfField > 0) || !(v.depthOfField <= 1))
    return failure(
        "the eyes, the density and the depth of field must be more than 0, the depth of field "
        "at most 1");
  const Geometry geometry(v);
  // The near plane may lie on the picture itself (a depth of field of 1, separation 0); the
  // far plane must lie behind it by a pixel at least, or nothing shows.
  const int far = std::max(geometry.farSeparation(), geometry.nearSeparation());
  if (far < 2)
    return failure("the far plane's separation is under two pixels: raise --eyes or --dpi");
  if (far >= request.width)
    return failure("the picture is " + std::to_string(request.width) +
                   " pixels wide, not wider than the far plane's separation, " +
                   std::to_string(far) + " pixels: make it wider, or lower --eyes or --dpi");
  if (request.frames < 1) return failure("no depth to show");
  return {};
}

base::Status makePicture(const PictureRequest& request, const Surface& surface,
                         const OpenDepth& openDepth, platform::PngStreamWriter& writer) {
  if (base::Status status = checkRequest(request); !status) return status;
  const platform::PngStreamHeader header = headerFor(request, surface);
  if (base::Status status = writer.begin(header); !status) return status;
  Maker maker(request, surface, header);
  int threads = request.threads > 0 ? request.threads : int(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, 256);
  // One thread makes the bands itself, between its reads and writes.
  std::unique_ptr<Workers> workers;
  if (threads > 1) workers = std::make_unique<Workers>(maker, threads);
  for (int frame = 0; frame < request.frames; ++frame) {
    base::Result<std::unique_ptr<DepthRows>> depth = openDepth(frame);
    if (!depth) return base::failure(depth.error());
    if (base::Status made =
            makeFrame(frame, **depth, maker, workers.get(), threads, writer, request);
        !made)
      return made;
  }
  return writer.finish();
}

}  // namespace zelvane::maker
