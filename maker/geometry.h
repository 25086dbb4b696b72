#pragma once
// How far apart the two eyes' views of a point lie in the picture, for a viewer whose eyes are
// eyesMm apart looking at a picture printed or shown at dpi, where the far plane lies as far
// behind the picture as the eyes are in front of it and the near plane depthOfField of the way
// to the picture (the geometry of Thimbleby, Inglis and Witten's "Displaying 3D images", 1994).
#include "base/result.h"

namespace zelvane::maker {

struct Viewing {
  double eyesMm = 63.5;
  double dpi = 96;
  double depthOfField = 1.0 / 3;
  bool crossEyed = false;
};

// Depths are "nearness" as the viewer sees it: 0 on the far plane, 1 on the near one.
class Geometry {
 public:
  explicit Geometry(const Viewing& viewing);

  // For crossed eyes the two views swap sides, so a nearer point needs a wider separation:
  // the separations run the other way round, the same values.
  float stereoDepth(float nearness) const { return crossEyed_ ? 1.0f - nearness : nearness; }
  float separation(float nearness) const {
    const float z = stereoDepth(nearness);
    return (1.0f - mu_ * z) * eyes_ / (2.0f - mu_ * z);
  }
  // What a ray from a point at nearness gains in nearness for each pixel it moves sideways
  // towards an eye; a surface as near as the ray hides the point from that eye.
  float rayStep(float nearness) const {
    const float z = stereoDepth(nearness);
    return 2.0f * (2.0f - mu_ * z) / (mu_ * eyes_);
  }
  // The farthest a ray can go sideways before it passes the near plane, in whole pixels.
  int longestRay() const { return longestRay_; }

  // The separations of the far and the near plane, rounded; the far plane's is the guide
  // marks' distance and a texture's width.
  int farSeparation() const;
  int nearSeparation() const;
  bool crossEyed() const { return crossEyed_; }

 private:
  float eyes_;
  float mu_;
  bool crossEyed_;
  int longestRay_;
};

// The longest side of a picture, in pixels.
inline constexpr int kMaxSide = 16384;

// Whether a picture of width x height can carry depth seen this way: each side 1 to kMaxSide,
// the viewing sound, and the far plane's separation 2 pixels or more and less than the width.
// The reason otherwise, naming the options that change it.
base::Status checkPictureGeometry(int width, int height, const Viewing& viewing);

}  // namespace zelvane::maker
