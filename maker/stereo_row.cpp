#include "maker/stereo_row.h"

#include <algorithm>
#include <numeric>

namespace zelvane::maker {
namespace {

// The largest value within reach of each position, in three passes whatever the reach
// (van Herk, Gil and Werman): maxima from each block's start and from its end, a block as
// long as the window, and each window spans the end of one block and the start of the next.
void windowMaxima(std::span<const float> values, int reach, std::vector<float>& out,
                  std::vector<float>& scratch) {
  const int width = int(values.size());
  const int window = 2 * reach + 1;
  const int padded = width + 2 * reach;
  const int length = (padded + window - 1) / window * window;
  // Only the padding needs clearing: the row itself overwrites the rest.
  scratch.resize(std::size_t(2 * length));
  float* forward = scratch.data();
  float* backward = scratch.data() + length;
  for (float* half : {forward, backward}) {
    std::fill(half, half + reach, -1.0f);
    std::copy(values.begin(), values.end(), half + reach);
    std::fill(half + reach + width, half + length, -1.0f);
  }
  // Both runs of a block in one loop: each waits on its own last maximum, so the two
  // overlap instead of one waiting for the other.
  for (int block = 0; block < length; block += window) {
    float* from = forward + block;
    float* to = backward + block + window - 1;
    float rising = from[0];
    float falling = to[0];
    for (int i = 1; i < window; ++i) {
      rising = from[i] = std::max(from[i], rising);
      falling = to[-i] = std::max(to[-i], falling);
    }
  }
  out.resize(values.size());
  for (int x = 0; x < width; ++x)
    out[std::size_t(x)] = std::max(backward[x], forward[x + window - 1]);
}

}  // namespace

void linkRow(std::span<const float> nearness, int y, const Geometry& geometry, RowLinks& links) {
  const int width = int(nearness.size());
  links.left.resize(nearness.size());
  links.right.resize(nearness.size());
  std::iota(links.left.begin(), links.left.end(), 0);
  std::iota(links.right.begin(), links.right.end(), 0);
  const int reach = geometry.longestRay();
  windowMaxima(nearness, reach, links.nearestAround, links.scratch);
  int* left = links.left.data();
  int* right = links.right.data();
  const float* depth = nearness.data();
  const int odd = y & 1;
  const bool crossed = geometry.crossEyed();

  for (int x = 0; x < width; ++x) {
    const float near = depth[x];
    const int separation = int(geometry.separation(near) + 0.5f);
    const int l = x - (separation + (separation & odd)) / 2;
    const int r = l + separation;
    if (l < 0 || r >= width) continue;

    // Hidden from an eye when the surface some way towards that eye is as near as the ray
    // from the point to the eye has come by then. Most points have nothing near enough
    // within the ray's reach to hide them.
    const float step = geometry.rayStep(near);
    const float nearest = links.nearestAround[std::size_t(x)];
    if (nearest >= near + step) {
      // Past the nearest surface within reach, or the near plane, nothing can hide it.
      const float highest = std::min(1.0f, nearest);
      bool hidden = false;
      float ray = near + step;
      if (x >= reach && x + reach < width) {
        // No ray goes as far as reach before passing the near plane: no edge to watch for.
        for (int t = 1; ray <= highest && !hidden; ++t, ray += step)
          hidden = depth[x - t] >= ray || depth[x + t] >= ray;
      } else {
        for (int t = 1; ray <= highest && !hidden; ++t, ray += step)
          hidden = (x - t >= 0 && depth[x - t] >= ray) || (x + t < width && depth[x + t] >= ray);
      }
      if (hidden) continue;
    }

    // One partner a side: the nearer point hides the farther, and the nearer has the
    // narrower link, or for crossed eyes the wider one. An equal claim keeps the first.
    const int oldLeft = left[r];
    const int oldRight = right[l];
    if (oldLeft != r && (crossed ? oldLeft <= l : oldLeft >= l)) continue;
    if (oldRight != l && (crossed ? oldRight >= r : oldRight <= r)) continue;
    if (oldLeft != r) right[oldLeft] = oldLeft;
    if (oldRight != l) left[oldRight] = oldRight;
    left[r] = l;
    right[l] = r;
  }
}

}  // namespace zelvane::maker
