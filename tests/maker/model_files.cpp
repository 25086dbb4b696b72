/*
 * Builds a sphere and a cube as indexed triangles, then turns any such mesh into the bytes of a
 * model file. writeModel is the way in for writing: external glTF and GLB are put together there,
 * since they need a second file or a chunked container, and the other formats go through text,
 * which returns the whole file as one string. The three glTF forms share gltfBuffer and gltfJson,
 * so the JSON's byte offsets have to match the order in which the buffer is filled. Nothing is
 * kept between calls.
 */
#include "tests/maker/model_files.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace zelvane::tests {
namespace {

// The cross product of the two edges leaving the first corner, so a counter-clockwise triangle
// gets a normal pointing outward.
std::array<float, 3> normalOf(const TestMesh& mesh, const std::array<std::uint32_t, 3>& t) {
  const auto& a = mesh.points[t[0]];
  const auto& b = mesh.points[t[1]];
  const auto& c = mesh.points[t[2]];
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  std::array<float, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                            u[0] * v[1] - u[1] * v[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A triangle with no area keeps a zero normal; dividing by its length would give NaN.
  if (length > 0)
    for (float& value : n) value /= length;
  return n;
}

// Appends the value's bytes in the machine's own order, with no padding between values. The
// formats built on it are little-endian, so the machine must be too.
template <class T>
void put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast through uint8_t keeps a byte above 127 from being sign-extended over the rest of
    // the chunk.
    std::uint32_t chunk = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) chunk |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) chunk |= std::uint8_t(bytes[i + 2]);
    out += kDigits[(chunk >> 18) & 63];
    out += kDigits[(chunk >> 12) & 63];
    // Missing bytes count as zero bits and their digits become '='. The single byte "M" (77) gives
    // 19, then 16, then two pads: "TQ==".
    out += i + 1 < bytes.size() ? kDigits[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
  }
  return out;
}

// Positions, then indices, as one glTF buffer.
std::string gltfBuffer(const TestMesh& mesh) {
  std::string out;
  for (const auto& p : mesh.points)
    for (float v : p) put(out, v);
  for (const auto& t : mesh.triangles)
    for (std::uint32_t i : t) put(out, i);
  return out;
}

std::string gltfJson(const TestMesh& mesh, std::size_t bufferBytes, const std::string& uri) {
  // Starting bounds that the first point replaces; glTF requires min and max on the position
  // accessor. A mesh without points would write these starting values as they are.
  float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
  for (const auto& p : mesh.points)
    for (int i = 0; i < 3; ++i)
      low[i] = std::min(low[i], p[std::size_t(i)]), high[i] = std::max(high[i], p[std::size_t(i)]);
  // Three 4-byte floats a point. This is also where the indices begin, so it must follow
  // gltfBuffer's layout.
  const std::size_t pointBytes = mesh.points.size() * 12;
  std::ostringstream json;
  json.precision(9);
  json << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
       << R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"mode":4}]}],)"
       << R"("buffers":[{"byteLength":)" << bufferBytes;
  // An empty uri leaves the key out, which is how a GLB's JSON refers to the binary chunk in the
  // same file.
  if (!uri.empty()) json << R"(,"uri":")" << uri << '"';
  json << R"(}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":)" << pointBytes
       << R"(,"target":34962},{"buffer":0,"byteOffset":)" << pointBytes << R"(,"byteLength":)"
       << mesh.triangles.size() * 12 << R"(,"target":34963}],)"
       << R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" << mesh.points.size()
       << R"(,"type":"VEC3","min":[)" << low[0] << ',' << low[1] << ',' << low[2] << "],\"max\":["
       << high[0] << ',' << high[1] << ',' << high[2] << "]},"
       << R"({"bufferView":1,"componentType":5125,"count":)" << mesh.triangles.size() * 3
       << R"(,"type":"SCALAR"}]})";
  return json.str();
}

std::string text(const TestMesh& mesh, ModelFormat format) {
  std::ostringstream out;
  // Nine significant digits are enough for a float to read back exactly.
  out.precision(9);
  switch (format) {
    case ModelFormat::Obj:
      out << "# a test mesh\no mesh\n";
      for (const auto& p : mesh.points) out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
      // OBJ counts vertices from 1, the mesh from 0.
      for (const auto& t : mesh.triangles)
        out << "f " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
      break;
    case ModelFormat::StlAscii:
      out << "solid mesh\n";
      for (const auto& t : mesh.triangles) {
        const auto n = normalOf(mesh, t);
        out << " facet normal " << n[0] << ' ' << n[1] << ' ' << n[2] << "\n  outer loop\n";
        for (std::uint32_t i : t)
          out << "   vertex " << mesh.points[i][0] << ' ' << mesh.points[i][1] << ' '
              << mesh.points[i][2] << '\n';
        out << "  endloop\n endfacet\n";
      }
      out << "endsolid mesh\n";
      break;
    case ModelFormat::PlyAscii:
    case ModelFormat::PlyBinary: {
      // Both PLY kinds share the header and differ only in its format word and in the body after
      // it.
      const bool binary = format == ModelFormat::PlyBinary;
      out << "ply\nformat " << (binary ? "binary_little_endian" : "ascii") << " 1.0\n"
          << "element vertex " << mesh.points.size()
          << "\nproperty float x\nproperty float y\nproperty float z\n"
          << "element face " << mesh.triangles.size()
          << "\nproperty list uchar int vertex_indices\nend_header\n";
      if (!binary) {
        for (const auto& p : mesh.points) out << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        for (const auto& t : mesh.triangles)
          out << "3 " << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
        break;
      }
      std::string body;
      for (const auto& p : mesh.points)
        for (float v : p) put(body, v);
      for (const auto& t : mesh.triangles) {
        // Each face is its corner count in one byte, then three 4-byte indices: 13 bytes, as the
        // header's property list declares.
        put(body, std::uint8_t(3));
        for (std::uint32_t i : t) put(body, std::int32_t(i));
      }
      out << body;
      break;
    }
    case ModelFormat::StlBinary: {
      // The header must stay exactly 80 bytes, so the nine letters replace nine spaces. It must
      // not begin with "solid", which readers commonly take as the mark of ASCII STL.
      std::string body(80, ' ');
      body.replace(0, 9, "test mesh");
      put(body, std::uint32_t(mesh.triangles.size()));
      for (const auto& t : mesh.triangles) {
        for (float v : normalOf(mesh, t)) put(body, v);
        for (std::uint32_t i : t)
          for (float v : mesh.points[i]) put(body, v);
        // The attribute count closes each 50-byte record: 12 for the normal, 36 for the corners, 2
        // here. The cube's 12 triangles make a file of 80 + 4 + 600 = 684 bytes.
        put(body, std::uint16_t(0));
      }
      out << body;
      break;
    }
    case ModelFormat::GltfEmbedded: {
      const std::string buffer = gltfBuffer(mesh);
      out << gltfJson(mesh, buffer.size(),
                      "data:application/octet-stream;base64," + base64(buffer));
      break;
    }
    // writeModel handles these two before it calls text, so they add nothing here.
    case ModelFormat::GltfExternal:
    case ModelFormat::Glb:
      break;
  }
  return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps newlines and raw bytes from being translated on Windows.
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  // A failed open also leaves the stream failed, so this one check reports it as well.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Needs at least 2 rings, so that one circle of points lies between the poles, and at least 3
// segments to enclose a volume. The points are the top pole, rings - 1 circles, then the bottom
// pole.
TestMesh sphereMesh(int rings, int segments) {
  TestMesh mesh;
  const double pi = std::numbers::pi;
  mesh.points.push_back({0, 1, 0});
  for (int r = 1; r < rings; ++r) {
    const double polar = pi * r / rings;
    for (int s = 0; s < segments; ++s) {
      const double around = 2 * pi * s / segments;
      // The minus on z makes each circle run counter-clockwise seen from above, which the
      // triangles' corner order relies on.
      mesh.points.push_back({float(std::sin(polar) * std::cos(around)), float(std::cos(polar)),
                             float(-std::sin(polar) * std::sin(around))});
    }
  }
  mesh.points.push_back({0, -1, 0});
  const auto bottom = std::uint32_t(mesh.points.size() - 1);
  // Circles count from 1, after the pole at index 0, and the remainder closes each one: with 96
  // segments, at(1, 95) is 96 and at(1, 96) is 1 again.
  auto at = [&](int r, int s) { return std::uint32_t(1 + (r - 1) * segments + s % segments); };
  for (int s = 0; s < segments; ++s) {
    mesh.triangles.push_back({0, at(1, s), at(1, s + 1)});
    // The bottom cap takes its two circle points in the opposite order to the top, so that it too
    // faces outward.
    mesh.triangles.push_back({bottom, at(rings - 1, s + 1), at(rings - 1, s)});
  }
  // Two triangles for each four-sided patch between neighbouring circles; with 2 rings there are
  // none, and the caps alone make the solid.
  for (int r = 1; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      mesh.triangles.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
      mesh.triangles.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    }
  return mesh;
}

TestMesh cubeMesh() {
  TestMesh mesh;
  // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 is (1, -1, 1).
  for (int i = 0; i < 8; ++i)
    mesh.points.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  // Two triangles a face, each face's corners counter-clockwise from outside.
  const std::uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& f : faces) {
    mesh.triangles.push_back({f[0], f[1], f[2]});
    mesh.triangles.push_back({f[0], f[2], f[3]});
  }
  return mesh;
}

const char* formatName(ModelFormat format) {
  // Indexed by the enum's value, so the order must follow ModelFormat; the same holds for the
  // extensions below.
  static constexpr const char* kNames[] = {"obj",           "stl_binary", "stl_ascii",
                                           "ply_ascii",     "ply_binary", "gltf_embedded",
                                           "gltf_external", "glb"};
  return kNames[int(format)];
}

const char* formatExtension(ModelFormat format) {
  static constexpr const char* kExtensions[] = {".obj", ".stl",  ".stl",  ".ply",
                                                ".ply", ".gltf", ".gltf", ".glb"};
  return kExtensions[int(format)];
}

void writeModel(const std::filesystem::path& path, const TestMesh& mesh, ModelFormat format) {
  if (format == ModelFormat::GltfExternal) {
    const std::string buffer = gltfBuffer(mesh);
    std::filesystem::path bin = path;
    // Models with the same stem in one directory share this name, so a later external write
    // replaces the earlier buffer.
    bin.replace_extension(".bin");
    writeFile(bin, buffer);
    // Only the file name goes into the JSON, so the pair can be moved together.
    writeFile(path, gltfJson(mesh, buffer.size(), bin.filename().string()));
    return;
  }
  if (format == ModelFormat::Glb) {
    std::string buffer = gltfBuffer(mesh);
    std::string json = gltfJson(mesh, buffer.size(), "");
    // GLB chunks must be multiples of 4 bytes long, the JSON filled out with spaces: 10 bytes gain
    // 2, 8 gain none. Both paddings come before the lengths below are written, since those count
    // them.
    json.append((4 - json.size() % 4) % 4, ' ');
    buffer.append((4 - buffer.size() % 4) % 4, '\0');
    std::string out = "glTF";
    put(out, std::uint32_t(2));
    // The whole file's length: a 12-byte header, then for each chunk 8 bytes of length and type
    // before its data.
    put(out, std::uint32_t(12 + 8 + json.size() + 8 + buffer.size()));
    put(out, std::uint32_t(json.size()));
    out += "JSON" + json;
    put(out, std::uint32_t(buffer.size()));
    // The explicit length keeps the zero byte that ends the chunk type, where a plain C string
    // would stop short of it.
    out += std::string("BIN\0", 4) + buffer;
    writeFile(path, out);
    return;
  }
  writeFile(path, text(mesh, format));
}

}  // namespace zelvane::tests
