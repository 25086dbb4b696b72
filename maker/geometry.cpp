#include "maker/geometry.h"

#include <algorithm>
#include <cmath>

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

}  // namespace zelvane::maker
