#include "maker/geometry.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zelvane::maker {

Geometry::Geometry(const Viewing& viewing)
    : eyes_(float(viewing.eyesMm * viewing.dpi / 25.4)),
      mu_(float(viewing.depthOfField)),
      crossEyed_(viewing.crossEyed) {
  // From the far plane the ray climbs the whole depth at the slowest step.
  longestRay_ = int(std::ceil(1.0f / std::min(rayStep(0.0f), rayStep(1.0f)))) + 1;
}

int Geometry::farSeparation() const {
  return int(std::lround(separation(0.0f)));
}
int Geometry::nearSeparation() const {
  return int(std::lround(separation(1.0f)));
}

base::Status checkPictureGeometry(int width, int height, const Viewing& v) {
  using base::failure;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    return failure("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels: each side must be 1 to " + std::to_string(kMaxSide));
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
  if (far >= width)
    return failure("the picture is " + std::to_string(width) +
                   " pixels wide, not wider than the far plane's separation, " +
                   std::to_string(far) + " pixels: make it wider, or lower --eyes or --dpi");
  return {};
}

}  // namespace zelvane::maker
