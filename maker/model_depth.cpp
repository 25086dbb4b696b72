/*
 * Fits a mesh to a picture once, then draws any frame of its turn as 16-bit depth levels. The
 * constructor finds the centre, the camera's distance, and one scale and depth range that hold for
 * every frame; frame only reads them. For a frame, turn gives the rotation, project places the
 * points, binned sorts the triangles into bands of rows, drawBand fills the z-buffer and levelsOf
 * turns its keys into levels. Threads share the work without locks, as each job writes its own
 * part of the output.
 */
#include "maker/model_depth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>

namespace zelvane::maker {
namespace {

// Corners snap to a 256th of a pixel, so the edge tests are exact integer sums: a pixel
// centre on an edge two triangles share is inside both, never neither.
constexpr int kSubpixels = 256;
constexpr int kBandRows = 16;
// Lies below every finite key, so the first surface drawn at a sample wins the comparison in
// drawBand, and a sample that still holds it afterwards is background.
constexpr float kNoSurface = -std::numeric_limits<float>::infinity();

// Rounds down for negative a too, where C++ division goes toward zero: -1 over 256 gives -((1 +
// 255) / 256) = -1, not 0. b must be positive.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
  return -floorDiv(-a, b);
}

// Runs job(i) for i from 0 to count - 1 on up to threads threads, each taking the next.
void inParallel(int count, int threads, const std::function<void(int)>& job) {
  threads = std::clamp(threads, 1, std::max(1, count));
  std::atomic<int> next = 0;
  auto work = [&] {
    // The atomic increment hands each index to one thread only, but jobs run at the same time and
    // end in any order, so a job may not rely on another's result.
    for (int i = next++; i < count; i = next++) job(i);
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
}

// Draws count triangles into rows top to bottom - 1; depth points at row top, not at row 0. Each
// pixel centre gets a weight for each corner, and the three weights sum to area, so dividing by it
// interpolates the key.
void drawBand(int top, int bottom, int width, const std::vector<ScreenPoint>& points,
              const std::uint32_t* corners, const std::uint32_t* triangles, std::size_t count,
              float* depth) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t* corner = corners + std::size_t(triangles[i]) * 3;
    ScreenPoint a = points[corner[0]], b = points[corner[1]], c = points[corner[2]];
    std::int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0) continue;
    // A negative area is the other winding. Swapping two corners makes the weights inside
    // positive, so a triangle is drawn whichever way round its corners are listed.
    if (area < 0) {
      std::swap(b, c);
      area = -area;
    }
    const std::int64_t half = kSubpixels / 2;
    // The columns whose centres lie within the corners' span, cut to the picture. Centres sit at
    // 256 * x + 128: corners from 300 to 640 give ceil(172 / 256) = 1 and floor(512 / 256) = 2,
    // with centres at 384 and 640.
    const int x0 =
        int(std::max<std::int64_t>(0, ceilDiv(std::min({a.x, b.x, c.x}) - half, kSubpixels)));
    const int x1 = int(
        std::min<std::int64_t>(width - 1, floorDiv(std::max({a.x, b.x, c.x}) - half, kSubpixels)));
    const int y0 =
        int(std::max<std::int64_t>(top, ceilDiv(std::min({a.y, b.y, c.y}) - half, kSubpixels)));
    const int y1 = int(
        std::min<std::int64_t>(bottom - 1, floorDiv(std::max({a.y, b.y, c.y}) - half, kSubpixels)));
    if (x0 > x1 || y0 > y1) continue;
    const double inverseArea = 1.0 / double(area);
    // Each edge's value at a pixel centre, and what a step right adds to it.
    auto edge = [](const ScreenPoint& p, const ScreenPoint& q, std::int64_t x, std::int64_t y) {
      return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    // One column right adds 256 to x, which enters an edge's value only through -(q.y - p.y) * x,
    // so the inner loop adds instead of calling edge again. The sums are integers and gather no
    // rounding error.
    const std::int64_t stepA = -(c.y - b.y) * kSubpixels;
    const std::int64_t stepB = -(a.y - c.y) * kSubpixels;
    const std::int64_t stepC = -(b.y - a.y) * kSubpixels;
    for (int y = y0; y <= y1; ++y) {
      const std::int64_t cx = std::int64_t(x0) * kSubpixels + half;
      const std::int64_t cy = std::int64_t(y) * kSubpixels + half;
      std::int64_t wa = edge(b, c, cx, cy), wb = edge(c, a, cx, cy), wc = edge(a, b, cx, cy);
      float* row = depth + std::size_t(y - top) * std::size_t(width);
      for (int x = x0; x <= x1; ++x, wa += stepA, wb += stepB, wc += stepC) {
        // The OR has its sign bit set when at least one weight is negative, so one test covers
        // three edges; a weight of zero passes.
        if ((wa | wb | wc) < 0) continue;
        const float key =
            float((double(wa) * a.key + double(wb) * b.key + double(wc) * c.key) * inverseArea);
        if (key > row[x]) row[x] = key;
      }
    }
  }
}

// Each triangle listed in every band of rows it reaches, band after band.
struct Bands {
  std::vector<std::uint32_t> firstAt;  // where each band's list starts in triangles
  std::vector<std::uint32_t> triangles;
  int count() const { return int(firstAt.size()) - 1; }
  const std::uint32_t* of(int band) const { return triangles.data() + firstAt[std::size_t(band)]; }
  std::size_t sizeOf(int band) const {
    return firstAt[std::size_t(band) + 1] - firstAt[std::size_t(band)];
  }
};

// Counts first and places second, so all the lists share one array. Counts of 2, 0 and 3 become
// starts 0, 2, 2, 5: band 1 is empty and band 2 holds places 2 to 4.
Bands binned(const std::vector<ScreenPoint>& points, const std::vector<std::uint32_t>& corners,
             int height) {
  Bands bands;
  const int count = (height + kBandRows - 1) / kBandRows;
  bands.firstAt.assign(std::size_t(count) + 1, 0);
  // The bands from the first to the last row centre it covers; none for one that covers none.
  auto reach = [&](std::size_t triangle, int& first, int& last) {
    const std::uint32_t* corner = corners.data() + triangle * 3;
    const ScreenPoint &a = points[corner[0]], &b = points[corner[1]], &c = points[corner[2]];
    const std::int64_t half = kSubpixels / 2;
    const std::int64_t top =
        std::max<std::int64_t>(0, ceilDiv(std::min({a.y, b.y, c.y}) - half, kSubpixels));
    const std::int64_t bottom =
        std::min<std::int64_t>(height - 1, floorDiv(std::max({a.y, b.y, c.y}) - half, kSubpixels));
    first = int(top / kBandRows);
    // A triangle above, below or between the row centres gets a last just under first, so the
    // loops over its bands do not run. Columns are not looked at here; drawBand drops what lies
    // off to the sides.
    last = top > bottom ? first - 1 : int(bottom / kBandRows);
  };
  const std::size_t triangles = corners.size() / 3;
  for (std::size_t i = 0; i < triangles; ++i) {
    int first = 0, last = 0;
    reach(i, first, last);
    for (int band = first; band <= last; ++band) ++bands.firstAt[std::size_t(band) + 1];
  }
  for (int band = 0; band < count; ++band)
    bands.firstAt[std::size_t(band) + 1] += bands.firstAt[std::size_t(band)];
  bands.triangles.resize(bands.firstAt.back());
  // The next free place in each band's list. Both passes use the same reach, so each list is
  // filled exactly up to the start of the next.
  std::vector<std::uint32_t> filled(bands.firstAt.begin(), bands.firstAt.end() - 1);
  for (std::size_t i = 0; i < triangles; ++i) {
    int first = 0, last = 0;
    reach(i, first, last);
    for (int band = first; band <= last; ++band)
      bands.triangles[filled[std::size_t(band)]++] = std::uint32_t(i);
  }
  return bands;
}

}  // namespace

struct ModelDepth::Turned {
  double m[3][3];
};

base::Status checkModelView(const ModelView& view, int width, int height, int across) {
  const std::int64_t samples = std::int64_t(width) * across * height;
  if (samples > kMostModelSamples)
    return base::failure("a model's depth at " + std::to_string(width) + " x " +
                         std::to_string(height) + " with " + std::to_string(across) +
                         " linked columns a pixel is " + std::to_string(samples) +
                         " samples, more than " + std::to_string(kMostModelSamples) +
                         ": lower --size or --oversample");
  if (!std::isfinite(view.yawDeg) || !std::isfinite(view.pitchDeg))
    return base::failure("the view's angles must be numbers");
  // Written as a negation so that NaN, which fails every comparison, is refused too. 0 passes and
  // means orthographic.
  if (!(view.perspectiveDeg >= 0) || view.perspectiveDeg > kMaxFieldOfViewDeg)
    return base::failure("the field of view must be above 0 and at most " +
                         std::to_string(int(kMaxFieldOfViewDeg)) + " degrees");
  if (view.turnFrames < 1 || view.turnFrames > kMaxTurnFrames)
    return base::failure("a turn takes 2 to " + std::to_string(kMaxTurnFrames) + " frames");
  return {};
}

ModelDepth::Turned ModelDepth::turn(int index) const {
  const double degrees = std::numbers::pi / 180;
  // Frames are evenly spaced from yawDeg: with yawDeg 30 and 4 frames, frame 1 stands at 30 + 90 =
  // 120 degrees.
  const double yaw = (view_.yawDeg + 360.0 * index / view_.turnFrames) * degrees;
  const double pitch = view_.pitchDeg * degrees;
  const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  // The pitch after the yaw: Rx(pitch) Ry(yaw).
  return {{{cy, 0, sy}, {sp * sy, cp, -sp * cy}, {-cp * sy, sp, cp * cy}}};
}

ModelDepth::ModelDepth(const Mesh& mesh, const ModelView& view, int width, int height, int across)
    : mesh_(mesh), view_(view), width_(width), height_(height), across_(std::max(1, across)) {
  // Only the points of triangles are the model: a file may hold others that show nothing, and
  // they must not move the fit.
  std::vector<bool> inTriangle(mesh.points.size(), false);
  // Each corner must already be below points.size(), as it is used as an index directly.
  for (const std::uint32_t corner : mesh.corners) inTriangle[corner] = true;
  for (std::size_t i = 0; i < mesh.points.size(); ++i)
    if (inTriangle[i]) shown_.push_back(mesh.points[i]);
  Point low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
            std::numeric_limits<float>::max()};
  Point high{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
             std::numeric_limits<float>::lowest()};
  for (const Point& p : shown_) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  centre_ = {float((double(low.x) + high.x) / 2), float((double(low.y) + high.y) / 2),
             float((double(low.z) + high.z) / 2)};
  for (const Point& p : shown_) {
    const double dx = p.x - double(centre_.x), dy = p.y - double(centre_.y),
                 dz = p.z - double(centre_.z);
    radius_ = std::max(radius_, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  // Sets the bounding sphere just inside the cone of view: at 60 degrees the sine of the half
  // angle is 0.5, so the camera stands 2 radii away. Up to the 170 degrees checkModelView allows,
  // the distance exceeds the radius, which keeps cameraDistance_ - z above zero for the points
  // shown.
  if (view.perspectiveDeg > 0)
    cameraDistance_ = radius_ / std::sin(view.perspectiveDeg * std::numbers::pi / 360);

  // The box every frame's projection fits in, and the depths every frame spans: the frames
  // on every core, as a long turn of a large model takes a while.
  struct Extent {
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX, minZ = minX, maxZ = maxX;
  };
  std::vector<Extent> extents(std::size_t(view.turnFrames));
  inParallel(view.turnFrames, int(std::max(1u, std::thread::hardware_concurrency())),
             [&](int frame) {
               const Turned t = turn(frame);
               Extent& e = extents[std::size_t(frame)];
               for (const Point& p : shown_) {
                 const double dx = p.x - double(centre_.x), dy = p.y - double(centre_.y),
                              dz = p.z - double(centre_.z);
                 double x = t.m[0][0] * dx + t.m[0][1] * dy + t.m[0][2] * dz;
                 double y = t.m[1][0] * dx + t.m[1][1] * dy + t.m[1][2] * dz;
                 const double z = t.m[2][0] * dx + t.m[2][1] * dy + t.m[2][2] * dz;
                 if (cameraDistance_ > 0) {
                   // 1 in the plane through the centre and larger in front of it. project applies
                   // the same factor, and the fit holds only while the two agree.
                   const double f = cameraDistance_ / (cameraDistance_ - z);
                   x *= f;
                   y *= f;
                 }
                 e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
                 e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
                 e.minZ = std::min(e.minZ, z), e.maxZ = std::max(e.maxZ, z);
               }
             });
  Extent all;
  for (const Extent& e : extents) {
    all.minX = std::min(all.minX, e.minX), all.maxX = std::max(all.maxX, e.maxX);
    all.minY = std::min(all.minY, e.minY), all.maxY = std::max(all.maxY, e.maxY);
    all.minZ = std::min(all.minZ, e.minZ), all.maxZ = std::max(all.maxZ, e.maxZ);
  }
  const double minX = all.minX, maxX = all.maxX, minY = all.minY, maxY = all.maxY;
  const double minZ = all.minZ, maxZ = all.maxZ;
  if (shown_.empty()) return;
  nearestZ_ = maxZ;
  farthestZ_ = minZ;
  projectedMiddleX_ = (minX + maxX) / 2;
  projectedMiddleY_ = (minY + maxY) / 2;
  // A twentieth of the shorter side stays clear all round: 1000 x 600 gives a margin of 30 and
  // room for 940 x 540. Spans of 400 x 300 would then allow 2.35 and 1.8 pixels a unit, and the
  // smaller fits both.
  const int margin = int(std::lround(std::min(width, height) * 0.05));
  const double roomX = std::max(1, width - 2 * margin), roomY = std::max(1, height - 2 * margin);
  const double spanX = maxX - minX, spanY = maxY - minY;
  // A model without extent in one direction is scaled by the other, which avoids a division by
  // zero; with neither, the scale stays 0 and frame draws nothing.
  if (spanX > 0 && spanY > 0)
    pixelsAUnit_ = std::min(roomX / spanX, roomY / spanY);
  else if (spanX > 0)
    pixelsAUnit_ = roomX / spanX;
  else if (spanY > 0)
    pixelsAUnit_ = roomY / spanY;
}

// The frame's corners on the picture, on every core.
std::vector<ScreenPoint> ModelDepth::project(const Turned& t, int threads) const {
  const bool perspective = cameraDistance_ > 0;
  // Points that no triangle uses are projected too, so a corner's index finds its point in this
  // list unchanged.
  const std::size_t count = mesh_.points.size();
  std::vector<ScreenPoint> points(count);
  constexpr std::size_t kChunk = 1 << 16;
  inParallel(int((count + kChunk - 1) / kChunk), threads, [&](int chunk) {
    const std::size_t end = std::min(count, (std::size_t(chunk) + 1) * kChunk);
    for (std::size_t i = std::size_t(chunk) * kChunk; i < end; ++i) {
      const Point& p = mesh_.points[i];
      const double dx = p.x - double(centre_.x), dy = p.y - double(centre_.y),
                   dz = p.z - double(centre_.z);
      double x = t.m[0][0] * dx + t.m[0][1] * dy + t.m[0][2] * dz;
      double y = t.m[1][0] * dx + t.m[1][1] * dy + t.m[1][2] * dz;
      const double z = t.m[2][0] * dx + t.m[2][1] * dy + t.m[2][2] * dz;
      double key = z;
      if (perspective) {
        key = 1 / (cameraDistance_ - z);
        x *= cameraDistance_ * key;
        y *= cameraDistance_ * key;
      }
      const double px = width_ / 2.0 + (x - projectedMiddleX_) * pixelsAUnit_;
      const double py = height_ / 2.0 - (y - projectedMiddleY_) * pixelsAUnit_;
      // Only x is multiplied by across_, as only columns are subdivided: px 500 at 4 columns a
      // pixel is stored as 500 * 4 * 256 = 512000.
      points[i] = {std::llround(px * across_ * kSubpixels), std::llround(py * kSubpixels),
                   float(key)};
    }
  });
  return points;
}

// The z-buffer's keys as levels between the planes.
std::vector<std::uint16_t> ModelDepth::levelsOf(const std::vector<float>& depth,
                                                int threads) const {
  std::vector<std::uint16_t> levels(depth.size(), 0);
  const bool perspective = cameraDistance_ > 0;
  // Undoes project's reciprocal, so that levels are spaced evenly in depth in both kinds of view.
  auto zOf = [&](float key) { return perspective ? cameraDistance_ - 1.0 / key : double(key); };
  double nearZ = nearestZ_, farZ = farthestZ_;
  // A still takes its range from what this frame shows, so hidden parts use up no levels. A turn
  // keeps the range found over all frames; otherwise the same depth would change level from one
  // frame to the next.
  if (view_.turnFrames == 1) {
    float nearKey = kNoSurface, farKey = std::numeric_limits<float>::infinity();
    for (const float key : depth)
      if (key != kNoSurface) nearKey = std::max(nearKey, key), farKey = std::min(farKey, key);
    if (nearKey == kNoSurface) return levels;
    nearZ = zOf(nearKey);
    farZ = zOf(farKey);
  }
  // The picture's height in model units: 540 rows at 1.8 pixels a unit put the far plane 300 units
  // behind the near one. Parts farther back are clamped onto it below.
  if (view_.inProportion) farZ = nearZ - height_ / pixelsAUnit_;
  const double span = nearZ - farZ;
  const std::size_t rowSamples = std::size_t(width_) * std::size_t(across_);
  inParallel((height_ + kBandRows - 1) / kBandRows, threads, [&](int band) {
    const std::size_t start = std::size_t(band) * kBandRows * rowSamples;
    const std::size_t end = std::min(depth.size(), start + kBandRows * rowSamples);
    for (std::size_t i = start; i < end; ++i) {
      if (depth[i] == kNoSurface) continue;
      // A span of 0, as for a surface flat toward the camera, counts as nearest instead of
      // dividing by zero.
      const double nearness = span > 0 ? std::clamp((zOf(depth[i]) - farZ) / span, 0.0, 1.0) : 1.0;
      // Nearness 0 gives 4096, 0.5 gives 34815 and 1 gives 65535, so the model never falls to the
      // background's 0.
      levels[i] = std::uint16_t(std::lround((kModelFloor + (1 - kModelFloor) * nearness) * 65535));
    }
  });
  return levels;
}

std::vector<std::uint16_t> ModelDepth::frame(int index, int threads) const {
  // hardware_concurrency may answer 0 when it cannot tell, hence the floor of one thread.
  if (threads < 1) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  const int columns = width_ * across_;
  std::vector<float> depth(std::size_t(columns) * std::size_t(height_), kNoSurface);
  if (pixelsAUnit_ == 0) return levelsOf(depth, threads);
  const std::vector<ScreenPoint> points = project(turn(index), threads);
  const Bands bands = binned(points, mesh_.corners, height_);
  // A row lies in one band only, so the picture comes out the same for any number of threads. A
  // height of 100 makes 7 bands, the last with rows 96 to 99.
  inParallel(bands.count(), threads, [&](int band) {
    const int top = band * kBandRows, bottom = std::min(height_, top + kBandRows);
    drawBand(top, bottom, columns, points, mesh_.corners.data(), bands.of(band), bands.sizeOf(band),
             depth.data() + std::size_t(top) * std::size_t(columns));
  });
  return levelsOf(depth, threads);
}

}  // namespace zelvane::maker
