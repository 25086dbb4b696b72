#pragma once
// A model's depth as the maker's depth rows: the view of the mesh, and our own z-buffer over
// its triangles, made in bands of rows on every core.
//
// The camera stands on +Z looking toward -Z with +Y up; the model is turned about its
// bounding box's centre, by yaw about the vertical axis (a positive yaw brings its front to
// the right) and then by pitch about the horizontal one (a positive pitch shows its top).
// Centred and scaled so that its bounding box, over every frame, fills the picture but a
// margin; orthographic unless a field of view is given.
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "maker/model_file.h"

namespace zelvane::maker {

struct ModelView {
  double yawDeg = 0;
  double pitchDeg = 0;
  double perspectiveDeg = 0;  // the field of view across the larger side; 0: orthographic
  // The near plane holds the nearest point either way. By default the farthest point seen
  // (or, when the frames turn, the farthest any frame holds) lies just above the far plane; in
  // proportion, the span from far to near stands for as much of the model as the picture's
  // height does, so the model keeps its true depth.
  bool inProportion = false;
  int turnFrames = 1;  // more: frame i turns the model a further 360 * i / turnFrames degrees
};

// The model's farthest depth stands this far above the background on the far plane: a face
// there, flat toward the camera, would otherwise be lost in the background.
inline constexpr double kModelFloor = 1.0 / 16;

inline constexpr int kMaxTurnFrames = 720;
inline constexpr double kMaxFieldOfViewDeg = 170;

// The most depth samples a frame may hold: its z-buffer takes 6 bytes each.
inline constexpr std::int64_t kMostModelSamples = std::int64_t(1) << 29;

// Whether the view can be made for a picture of width x height linked at across columns a
// pixel, before anything is taken for it.
base::Status checkModelView(const ModelView& view, int width, int height, int across);

// A corner on the picture, at 1/256 of a linked column and of a row, and a key that grows
// toward the camera and runs linearly across the picture (the depth itself, or its
// reciprocal in perspective).
struct ScreenPoint {
  std::int64_t x = 0, y = 0;
  float key = 0;
};

class ModelDepth {
 public:
  // For a picture of width x height whose rows are linked at `across` columns a pixel: the
  // depth is drawn at each of those columns, so it is exact wherever a link falls. mesh
  // outlives this. A mesh whose points all lie on one spot has no size to fit: every frame is
  // then background.
  ModelDepth(const Mesh& mesh, const ModelView& view, int width, int height, int across = 1);

  // Frame's depth, width * across x height levels row after row: 0 for the background on the
  // far plane, kModelFloor of the way for the model's farthest, 65535 for the near plane.
  std::vector<std::uint16_t> frame(int index, int threads) const;

  int width() const { return width_ * across_; }
  int height() const { return height_; }
  int across() const { return across_; }

 private:
  struct Turned;
  Turned turn(int index) const;
  std::vector<ScreenPoint> project(const Turned& turned, int threads) const;
  std::vector<std::uint16_t> levelsOf(const std::vector<float>& depth, int threads) const;

  const Mesh& mesh_;
  std::vector<Point> shown_;  // the points of its triangles, which alone are fitted
  ModelView view_;
  int width_;
  int height_;
  int across_;
  Point centre_;
  double radius_ = 0;          // of the bounding sphere about centre_
  double cameraDistance_ = 0;  // perspective only
  // The fit: picture = middle + (projected - projectedMiddle) * pixelsAUnit
  double pixelsAUnit_ = 0;
  double projectedMiddleX_ = 0, projectedMiddleY_ = 0;
  // Over every frame, in the camera's depth (larger nearer).
  double nearestZ_ = 0, farthestZ_ = 0;
};

}  // namespace zelvane::maker
