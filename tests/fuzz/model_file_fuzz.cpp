// Model files of any bytes: a mesh whose every index and coordinate is sound, or one line of
// reason, and a small depth drawn from any mesh that reads; never a crash. The first byte
// picks the format the rest is read as.
#include <cmath>
#include <cstdlib>

#include "maker/model_depth.h"
#include "maker/model_file.h"
#include "tests/fuzz/fuzz_input.h"

namespace maker = zelvane::maker;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr const char* kExtensions[] = {".obj", ".stl", ".ply", ".gltf", ".glb"};
  const zelvane::tests::fuzz::InputFile file(data + 1, size - 1, kExtensions[data[0] % 5]);
  const zelvane::base::Result<maker::Mesh> mesh = maker::readModel(file.path());
  if (!mesh) {
    if (mesh.error().empty() || mesh.error().find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (mesh->corners.empty() || mesh->corners.size() % 3 != 0) std::abort();
  for (const std::uint32_t corner : mesh->corners)
    if (corner >= mesh->points.size()) std::abort();
  for (const maker::Point& p : mesh->points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
  maker::ModelView view;
  view.yawDeg = data[0];
  view.perspectiveDeg = data[0] % 3 == 0 ? 50 : 0;
  const maker::ModelDepth depth(*mesh, view, 40, 24);
  if (depth.frame(0, 2).size() != 40u * 24u) std::abort();
  return 0;
}
