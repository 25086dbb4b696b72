// Models as depth: what the z-buffer draws of meshes whose shape is known, and what the
// reader makes of files that hold none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "maker/model_depth.h"
#include "maker/model_file.h"
#include "tests/harness.h"
#include "tests/maker/model_files.h"

namespace zelvane::tests {
namespace {

maker::Mesh meshOf(const TestMesh& test) {
  maker::Mesh mesh;
  for (const auto& p : test.points) mesh.points.push_back({p[0], p[1], p[2]});
  for (const auto& t : test.triangles) mesh.corners.insert(mesh.corners.end(), t.begin(), t.end());
  return mesh;
}

struct Depth {
  int width = 0, height = 0;
  std::vector<std::uint16_t> levels;
  double at(int x, int y) const {
    return levels[std::size_t(y) * std::size_t(width) + std::size_t(x)] / 65535.0;
  }
};

Depth draw(const maker::Mesh& mesh, const maker::ModelView& view, int width, int height,
           int frame = 0, int threads = 3, int across = 1) {
  const maker::ModelDepth depth(mesh, view, width, height, across);
  return {width * across, height, depth.frame(frame, threads)};
}

// Seen from the front, a sphere is a disc as wide as the picture's height less its margins,
// nearest at its centre and falling away as a sphere's front does, whichever way it is
// turned, on however many threads, and at however many columns a pixel.
TEST(ModelDepth, ASphereIsADiscNearestAtItsCentre) {
  const maker::Mesh sphere = meshOf(sphereMesh(64, 96));
  constexpr int kW = 300, kH = 200;
  const double radius = (kH - 2 * 10) / 2.0, cx = kW / 2.0, cy = kH / 2.0;
  for (const auto& [yaw, pitch, threads, across] :
       {std::tuple{0.0, 0.0, 1, 1}, {40.0, -25.0, 4, 1}, {190.0, 80.0, 7, 3}}) {
    SCOPED_TRACE(::testing::Message() << "view " << yaw << "," << pitch << " on " << threads << ", "
                                      << across << " a pixel");
    maker::ModelView view;
    view.yawDeg = yaw;
    view.pitchDeg = pitch;
    const Depth depth = draw(sphere, view, kW, kH, 0, threads, across);
    int wrong = 0;
    double worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW * across; ++x) {
        const double r = std::hypot((x + 0.5) / across - cx, y + 0.5 - cy) / radius;
        const double level = depth.at(x, y);
        if (r > 1.01) {
          wrong += level != 0;
        } else if (r < 0.98) {
          wrong += level == 0;
          // The farthest point seen is the rim, just above the far plane; the front on the
          // near one.
          const double expected =
              maker::kModelFloor + (1 - maker::kModelFloor) * std::sqrt(1 - r * r);
          worst = std::max(worst, std::abs(level - expected));
        }
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(worst, 0.03);
    EXPECT_GT(depth.at(kW * across / 2, kH / 2), 0.999);
  }
}

// A point that no triangle uses shows nothing, and the fit is the triangles' alone.
TEST(ModelDepth, PointsOfNoTriangleLeaveTheFitAlone) {
  const maker::Mesh sphere = meshOf(sphereMesh(16, 24));
  maker::Mesh stray = sphere;
  stray.points.push_back({40, -30, 25});
  const Depth alone = draw(sphere, {}, 120, 80), beside = draw(stray, {}, 120, 80);
  EXPECT_TRUE(alone.levels == beside.levels);
}

// A cube turned to show three faces: every pixel of it lies on one of three planes, and
// where two meet the edge is a pixel wide.
TEST(ModelDepth, ATurnedCubeShowsThreePlaneFacesWithSharpEdges) {
  const maker::Mesh cube = meshOf(cubeMesh());
  maker::ModelView view;
  view.yawDeg = 35;
  view.pitchDeg = 25;
  constexpr int kW = 400, kH = 400;
  const Depth depth = draw(cube, view, kW, kH);
  // Each interior pixel's slope, from its neighbours; flat where the slope holds across it.
  std::map<std::pair<long, long>, int> slopes;
  int covered = 0, creased = 0;
  for (int y = 1; y + 1 < kH; ++y)
    for (int x = 1; x + 1 < kW; ++x) {
      bool inside = true;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) inside = inside && depth.at(x + i, y + j) > 0;
      if (!inside) continue;
      ++covered;
      const double left = depth.at(x, y) - depth.at(x - 1, y);
      const double right = depth.at(x + 1, y) - depth.at(x, y);
      const double up = depth.at(x, y) - depth.at(x, y - 1);
      const double down = depth.at(x, y + 1) - depth.at(x, y);
      if (std::abs(left - right) > 2e-4 || std::abs(up - down) > 2e-4) {
        ++creased;
        continue;
      }
      ++slopes[{std::lround((left + right) * 2e3), std::lround((up + down) * 2e3)}];
    }
  ASSERT_GT(covered, kW * kH / 4);
  // Three slopes hold nearly every flat pixel; the rest are rounding at a slope's boundary.
  std::vector<int> counts;
  for (const auto& [slope, count] : slopes) counts.push_back(count);
  std::sort(counts.rbegin(), counts.rend());
  ASSERT_GE(counts.size(), 3u);
  EXPECT_GT(counts[0] + counts[1] + counts[2], (covered - creased) * 99 / 100);
  EXPECT_GT(counts[2], covered / 10) << "the smallest face";
  // Three edges meet inside the outline, each a pixel or two wide and under half the
  // picture long.
  EXPECT_LT(creased, 3 * 2 * kW / 2);
}

// Turning in eight frames, the model goes round in steps of 45 degrees at one scale: a bar
// four times as long as it is thick shows 4, 5 / sqrt 2, 1, ... of its thickness across, and
// the depth runs between the nearest and farthest that any frame holds.
TEST(ModelDepth, EightTurningFramesAreFortyFiveDegreesApartAtOneScale) {
  TestMesh bar = cubeMesh();
  for (auto& p : bar.points) p[0] *= 4;
  const maker::Mesh mesh = meshOf(bar);
  maker::ModelView view;
  view.turnFrames = 8;
  constexpr int kW = 600, kH = 300;
  std::vector<int> widths;
  std::vector<double> nearest;
  for (int frame = 0; frame < 8; ++frame) {
    const Depth depth = draw(mesh, view, kW, kH, frame);
    int across = 0;
    double most = 0;
    for (int x = 0; x < kW; ++x) across += depth.at(x, kH / 2) > 0;
    for (const std::uint16_t level : depth.levels) most = std::max(most, level / 65535.0);
    widths.push_back(across);
    nearest.push_back(most);
  }
  const double pixelsAUnit = widths[0] / 8.0;
  for (int frame = 0; frame < 8; ++frame) {
    SCOPED_TRACE(frame);
    const double angle = frame * std::acos(-1.0) / 4;
    const double across = 8 * std::abs(std::cos(angle)) + 2 * std::abs(std::sin(angle));
    EXPECT_NEAR(widths[std::size_t(frame)], across * pixelsAUnit, 2);
    // One depth scale: end on, the bar reaches 4 toward the camera, the farthest it can.
    const double front = 4 * std::abs(std::sin(angle)) + std::abs(std::cos(angle));
    EXPECT_NEAR(nearest[std::size_t(frame)],
                maker::kModelFloor + (1 - maker::kModelFloor) * (front + 4) / 8, 0.001);
  }
}

// Two like cubes, one nearer than the other: as high as each other in the picture unless
// seen in perspective, where the camera stands back so the model's bounding sphere fills the
// field of view, and the nearer looks as much larger as it is nearer the camera.
TEST(ModelDepth, PerspectiveShowsTheNearerOfTwoLikeCubesLarger) {
  TestMesh cubes;
  for (const float side : {-1.0f, 1.0f}) {
    TestMesh cube = cubeMesh();
    const auto first = std::uint32_t(cubes.points.size());
    for (auto p : cube.points) cubes.points.push_back({p[0] + 2 * side, p[1], p[2] - 2 * side});
    for (auto t : cube.triangles)
      cubes.triangles.push_back({t[0] + first, t[1] + first, t[2] + first});
  }
  const maker::Mesh mesh = meshOf(cubes);
  constexpr int kW = 600, kH = 150;
  for (const double field : {0.0, 60.0}) {
    SCOPED_TRACE(field);
    maker::ModelView view;
    view.perspectiveDeg = field;
    const Depth depth = draw(mesh, view, kW, kH);
    auto heightAt = [&](int x) {
      int rows = 0;
      for (int y = 0; y < kH; ++y) rows += depth.at(x, y) > 0;
      return rows;
    };
    int nearer = 0, farther = 0;
    for (int x = 0; x < kW / 2; ++x) nearer = std::max(nearer, heightAt(x));
    for (int x = kW / 2; x < kW; ++x) farther = std::max(farther, heightAt(x));
    // The near faces stand at z 3 and -1; the camera at twice the sphere's radius, root 19.
    const double distance = 2 * std::sqrt(19.0);
    const double expected = field == 0 ? 1 : (distance + 1) / (distance - 3);
    EXPECT_NEAR(double(nearer) / farther, expected, 0.03);
    EXPECT_NEAR(std::max(nearer, farther), kH - 2 * 8, 1) << "fills the picture";
  }
}

}  // namespace
}  // namespace zelvane::tests
