#pragma once
// Triangle meshes made in code and written in each model format zelvane-make reads, so that
// tests and benchmarks need no model files of their own.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelvane::tests {

struct TestMesh {
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<std::uint32_t, 3>> triangles;  // counter-clockwise seen from outside
};

// A sphere of radius 1 about the origin, rings from pole to pole and segments round.
TestMesh sphereMesh(int rings, int segments);
// A cube from -1 to 1 on each axis.
TestMesh cubeMesh();

enum class ModelFormat {
  Obj,
  StlBinary,
  StlAscii,
  PlyAscii,
  PlyBinary,
  GltfEmbedded,  // buffer inside the JSON as base64
  GltfExternal,  // buffer in a .bin file beside it
  Glb,
};
inline constexpr ModelFormat kModelFormats[] = {
    ModelFormat::Obj,          ModelFormat::StlBinary, ModelFormat::StlAscii,
    ModelFormat::PlyAscii,     ModelFormat::PlyBinary, ModelFormat::GltfEmbedded,
    ModelFormat::GltfExternal, ModelFormat::Glb,
};
const char* formatName(ModelFormat format);
// The file name's extension, with its dot.
const char* formatExtension(ModelFormat format);

// Writes mesh to path (and, for an external glTF buffer, path's stem + ".bin" beside it).
void writeModel(const std::filesystem::path& path, const TestMesh& mesh, ModelFormat format);

}  // namespace zelvane::tests
