#pragma once
// Triangle meshes from model files: Wavefront OBJ, STL (binary or ASCII), PLY (ASCII or
// binary) and glTF 2.0 (.gltf with its buffers embedded or beside it, .glb). Our own readers
// (docs/models.md says why): a model from outside may be anything, so each reader checks what
// the file promises against what it holds before it takes memory for it.
//
//   readModel(path)  the file's triangles, a glTF's node transforms applied
//
// A failure is one line naming the file and what is wrong with it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace zelvane::maker {

struct Point {
  float x = 0, y = 0, z = 0;
};

// Triangles as three corner indices each into points; every index is below points.size()
// and every coordinate finite.
struct Mesh {
  std::vector<Point> points;
  std::vector<std::uint32_t> corners;
  std::size_t triangles() const { return corners.size() / 3; }
};

// Past these a model takes more memory than a picture of it is worth.
inline constexpr std::int64_t kMaxModelBytes = std::int64_t(1) << 30;
inline constexpr std::size_t kMaxModelTriangles = 50'000'000;

base::Result<Mesh> readModel(const std::string& path);

}  // namespace zelvane::maker
