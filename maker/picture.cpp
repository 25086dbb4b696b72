#include "maker/picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "maker/read_ahead.h"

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
  files::png::PngPiece piece;
  base::Status made;
  std::atomic<bool> done = false;
};

int levelFor(const PictureRequest& request, const Surface& surface) {
  if (request.compressionLevel >= 0) return request.compressionLevel;
  return surface.isRandom() ? kDotsLevel : kTextureLevel;
}

// What a thread keeps from band to band.
struct Workshop {
  RowShop row;
  std::vector<std::uint8_t> stored;
};

class Maker {
 public:
  Maker(const PictureRequest& request, const Surface& surface,
        const files::png::PngStreamHeader& header)
      : surface_(surface),
        header_(header),
        level_(levelFor(request, surface)),
        rowMaker_({request.width, request.height, request.viewing, request.farWhite, request.marks,
                   request.seed, request.oversample, request.freshDots, request.fit},
                  surface) {}

  void setSource(int sourceWidth, int sourceHeight) {
    rowMaker_.setSource(sourceWidth, sourceHeight);
  }
  const std::vector<Sample>& rows() const { return rowMaker_.rows(); }

  void make(Band& band, Workshop& shop) const {
    const std::size_t rowBytes = files::png::pngRowBytes(header_);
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
        files::png::packPaletteRow(shop.row.indices, header_.bitDepth, out);
      else
        files::png::packRgbRow(shop.row.pixels, out);
    }
    band.made = files::png::deflatePiece(shop.stored, level_, band.piece);
  }

 private:
  const Surface& surface_;
  const files::png::PngStreamHeader& header_;
  int level_;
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

files::png::PngStreamHeader headerFor(const PictureRequest& request, const Surface& surface) {
  files::png::PngStreamHeader header;
  header.width = request.width;
  header.height = request.height;
  if (surface.paletted()) {
    header.colour = files::png::PngColour::Palette;
    header.palette = surface.palette();
    // Compressed, a few colours take four bits a pixel: the dots repeat at the separation,
    // which at four bits falls on whole bytes, where deflate finds it, whenever it is even
    // (at one bit, only every eighth), at hardly more time.
    header.bitDepth = files::png::paletteBitDepth(header.palette.size());
    if (levelFor(request, surface) > 0) header.bitDepth = std::max(header.bitDepth, 4);
  } else {
    header.colour = files::png::PngColour::Rgb;
    header.bitDepth = 8;
  }
  header.pixelsPerUnitX = header.pixelsPerUnitY = request.pixelsPerMetre;
  header.unitIsMetre = request.pixelsPerMetre != 0;
  header.texts = request.texts;
  header.frames = request.frames;
  header.frameDelayMs = request.frameDelayMs;
  return header;
}

// The depth rows a frame's picture rows sample, read top down and held while a band still
// needs them; the others are read and dropped.
class HeldRows {
 public:
  HeldRows(DepthRows& depth, const std::vector<Sample>& rows)
      : depth_(depth),
        rows_(rows),
        needed_(std::size_t(depth.height()), false),
        spare_(std::size_t(depth.width())) {
    for (const Sample& s : rows) needed_[std::size_t(s.low)] = needed_[std::size_t(s.high)] = true;
  }

  // Holds every row that picture rows top to top + count - 1 sample, and none above them.
  base::Status holdFor(int top, int count) {
    const int deepest = rows_[std::size_t(top + count - 1)].high;
    for (; next_ <= deepest; ++next_) {
      if (base::Status status = depth_.takeRow(spare_); !status) return status;
      if (!needed_[std::size_t(next_)]) continue;
      held_.emplace_back(next_, std::move(spare_));
      // A row no band needs any more holds the next one: no fresh pages on this thread,
      // which feeds all the others.
      if (unused_.empty()) {
        spare_.resize(std::size_t(depth_.width()));
      } else {
        spare_ = std::move(unused_.back());
        unused_.pop_back();
      }
    }
    const int shallowest = rows_[std::size_t(top)].low;
    while (!held_.empty() && held_.front().first < shallowest) {
      unused_.push_back(std::move(held_.front().second));
      held_.pop_front();
    }
    return {};
  }

  // Gives band its own copy of the rows it samples, in order, and each of its picture rows
  // where to find its two.
  void copyInto(Band& band) const {
    const int deepest = rows_[std::size_t(band.top + band.rows - 1)].high;
    band.depth.reserve(held_.size() * std::size_t(depth_.width()));
    std::vector<int> sourceRowAt;
    for (const auto& [index, row] : held_) {
      if (index > deepest) break;
      sourceRowAt.push_back(index);
      band.depth.insert(band.depth.end(), row.begin(), row.end());
    }
    auto position = [&](int sourceRow) {
      return int(std::lower_bound(sourceRowAt.begin(), sourceRowAt.end(), sourceRow) -
                 sourceRowAt.begin());
    };
    for (int i = 0; i < band.rows; ++i) {
      const Sample& s = rows_[std::size_t(band.top + i)];
      band.low.push_back(position(s.low));
      band.high.push_back(position(s.high));
      band.weight.push_back(s.weight);
    }
  }

 private:
  DepthRows& depth_;
  const std::vector<Sample>& rows_;
  std::vector<bool> needed_;
  std::deque<std::pair<int, std::vector<std::uint16_t>>> held_;
  int next_ = 0;
  std::vector<std::uint16_t> spare_;
  std::vector<std::vector<std::uint16_t>> unused_;
};

// A frame's bands from being made to being written, in order: each written as soon as it and
// those above it are made, with enough in hand to keep every thread busy.
class BandsInOrder {
 public:
  BandsInOrder(const Maker& maker, Workers* workers, int threads,
               files::png::PngStreamWriter& writer)
      : maker_(maker),
        workers_(workers),
        inFlight_(std::size_t(std::max(1, threads) * 2 + 2)),
        writer_(writer) {}
  // However the frame ends, no thread is left working on a band that is gone.
  ~BandsInOrder() {
    if (workers_ != nullptr)
      for (const auto& band : pending_) workers_->waitFor(*band);
  }

  // An empty band; its buffers served a written one when there is one, so that no fresh
  // pages are faulted in for each.
  std::unique_ptr<Band> emptyBand() {
    if (spares_.empty()) return std::make_unique<Band>();
    std::unique_ptr<Band> band = std::move(spares_.back());
    spares_.pop_back();
    band->depth.clear();
    band->low.clear();
    band->high.clear();
    band->weight.clear();
    band->made = {};
    band->done = false;
    return band;
  }

  // Has band made, on a worker or here, and writes what is ready.
  base::Status add(std::unique_ptr<Band> band) {
    Band* made = band.get();
    pending_.push_back(std::move(band));
    if (workers_ != nullptr) {
      workers_->hand(made);
    } else {
      maker_.make(*made, ownShop_);
      made->done = true;
    }
    // Wait for the oldest only when enough are in hand.
    while (!pending_.empty() &&
           (pending_.size() >= inFlight_ || pending_.front()->done.load() || workers_ == nullptr))
      if (base::Status status = writeFront(); !status) return status;
    return {};
  }

  base::Status writeAll() {
    while (!pending_.empty())
      if (base::Status status = writeFront(); !status) return status;
    return {};
  }

 private:
  base::Status writeFront() {
    Band& front = *pending_.front();
    if (workers_ != nullptr) workers_->waitFor(front);
    if (!front.made) return front.made;
    base::Status written = writer_.append(front.piece);
    spares_.push_back(std::move(pending_.front()));
    pending_.pop_front();
    return written;
  }

  const Maker& maker_;
  Workers* workers_;
  std::size_t inFlight_;
  files::png::PngStreamWriter& writer_;
  std::deque<std::unique_ptr<Band>> pending_;
  std::vector<std::unique_ptr<Band>> spares_;
  Workshop ownShop_;
};

// One frame: its depth rows read as the bands need them, the bands made and written in order.
base::Status makeFrame(int frame, DepthRows& depth, Maker& maker, Workers* workers, int threads,
                       files::png::PngStreamWriter& writer, const PictureRequest& request) {
  maker.setSource(depth.width(), depth.height());
  // A depth map wider than the picture holds its own rows in each band: it sets the size.
  const int bandRows = rowsABand(std::max(request.width, depth.width()));
  HeldRows held(depth, maker.rows());
  BandsInOrder bands(maker, workers, threads, writer);
  if (base::Status status = writer.beginFrame(); !status) return status;
  for (int top = 0; top < request.height; top += bandRows) {
    std::unique_ptr<Band> band = bands.emptyBand();
    band->frame = frame;
    band->top = top;
    band->rows = std::min(bandRows, request.height - top);
    if (base::Status status = held.holdFor(band->top, band->rows); !status) return status;
    held.copyInto(*band);
    if (base::Status status = bands.add(std::move(band)); !status) return status;
  }
  if (base::Status status = bands.writeAll(); !status) return status;
  return writer.endFrame();
}

}  // namespace

int rowsABand(int width) {
  return std::clamp(kBandPixels / std::max(1, width), 1, 64);
}

base::Status checkRequest(const PictureRequest& request) {
  using base::failure;
  if (base::Status fits = checkPictureGeometry(request.width, request.height, request.viewing);
      !fits)
    return fits;
  if (request.oversample < 1 || request.oversample > kMostOversample)
    return failure("the oversampling must be 1 to " + std::to_string(kMostOversample));
  if (request.frames < 1) return failure("no depth to show");
  return {};
}

std::vector<std::string> hardToSee(const PictureRequest& request) {
  std::vector<std::string> warnings;
  const Geometry geometry(request.viewing);
  const double far = geometry.separation(0.0f), near = geometry.separation(1.0f);
  const double farther = std::max(far, near), nearer = std::min(far, near);
  // Fewer strips than four leave too little for the eyes to lock on to.
  if (request.width < 4 * farther) {
    char strips[16];
    std::snprintf(strips, sizeof strips, "%.1f", request.width / farther);
    warnings.push_back("the picture is " + std::string(strips) +
                       " far separations wide, under 4, which is hard to fuse: make it wider, "
                       "or lower --dpi or --eyes");
  }
  if (nearer < farther / 2)
    warnings.push_back("the near plane's separation, " + std::to_string(int(std::lround(nearer))) +
                       " pixels, is under half the far plane's, " +
                       std::to_string(int(std::lround(farther))) +
                       ": its depth is hard to see; lower --depth-of-field");
  return warnings;
}

base::Status makePicture(const PictureRequest& request, const Surface& surface,
                         const OpenDepth& openDepth, files::png::PngStreamWriter& writer) {
  if (base::Status status = checkRequest(request); !status) return status;
  const files::png::PngStreamHeader header = headerFor(request, surface);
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
    std::unique_ptr<DepthRows> rows = std::move(*depth);
    // With workers to make the bands, the map is read on a thread of its own; a band's worth
    // of rows ahead for each worker keeps reading and handing out apart.
    if (workers)
      rows = std::make_unique<ReadAhead>(std::move(rows), rowsABand(rows->width()) * (threads + 1));
    if (base::Status made = makeFrame(frame, *rows, maker, workers.get(), threads, writer, request);
        !made)
      return made;
  }
  return writer.finish();
}

}  // namespace zelvane::maker
