// glTF 2.0: a JSON scene of nodes over meshes, whose primitives' accessors view buffers held
// in the file (base64 data URIs, or a GLB's binary chunk) or beside it. Each accessor's reach
// is checked against its view and buffer before anything is read or copied.
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "maker/model_formats.h"

namespace zelvane::maker {
namespace {

using base::failure;
using nlohmann::json;

// Turns a glTF scene into one flat triangle list in world space. readGltf unpacks the container,
// parses the JSON and loads each buffer's bytes, then hands both to a Reader, whose accessor
// method is the one way to those bytes. The Reader walks the node tree twice from the same roots:
// count adds up the triangles so that the limit can be tested, then gather multiplies the
// transforms down the tree and copies points and corners. The helpers and the Reader report
// trouble by throwing, and readGltf turns that into a failure.
constexpr int kDeepestNode = 64;

// Reads four bytes, lowest first, without a bounds check: the caller must know that at + 4 is
// within bytes. Each byte is widened to 32 unsigned bits before its shift, since a plain byte
// would become a signed int and a top byte of 128 or more would shift into the sign.
std::uint32_t little32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
         std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// Decodes by shifting six bits in per character and taking eight out once they are there. "TWFu"
// shows it: T is 19 and W is 22, so bits is 1238 with 12 held, and 1238 >> 4 gives 77; F and u
// then give 97 and 110.
base::Result<std::vector<std::uint8_t>> base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else if (c == '=')
      break;
    else
      return failure("a data URI that is not base64");
    // Old bits stay above the held ones and fall off the top in time; the cast to uint8_t below
    // drops them from each byte, so bits need never be cleared.
    bits = bits << 6 | std::uint32_t(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(std::uint8_t(bits >> held));
    }
  }
  // Two or four bits may still be held here, the padding of a last short group, and they are
  // dropped. An '=' ends the reading, so text after it is not looked at.
  return out;
}

// A number from the JSON that must be a whole one from 0 up.
std::uint64_t whole(const json& object, const char* key, std::uint64_t otherwise) {
  // A missing key yields the caller's default, but a key that is there with a negative, fractional
  // or non-numeric value throws. The parser keeps 3.0 as a floating number, so that is refused as
  // well.
  const auto found = object.find(key);
  if (found == object.end()) return otherwise;
  if (!found->is_number_unsigned())
    throw std::runtime_error(std::string("'") + key + "' is not a count");
  return found->get<std::uint64_t>();
}

// A 4 by 4 transform that starts as the identity, so a node that gives no transform leaves its
// points where its parent puts them. Element (row, col) is at m[col * 4 + row], which puts a
// translation at 12, 13 and 14.
struct Matrix {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
  // The product applies b first and this matrix second, so a parent's transform belongs on the
  // left.
  Matrix operator*(const Matrix& b) const {
    Matrix r;
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
          sum += m[std::size_t(k * 4 + row)] * b.m[std::size_t(col * 4 + k)];
        r.m[std::size_t(col * 4 + row)] = sum;
      }
    return r;
  }
};

// The exact size is checked here because the callers index the result by fixed positions, or copy
// all 16 into a Matrix, with no test of their own. An entry that is not a number makes get throw.
std::vector<double> numbers(const json& node, const char* key, std::size_t count) {
  const json& list = node.at(key);
  if (!list.is_array() || list.size() != count)
    throw std::runtime_error(std::string("a node's ") + key + " of the wrong size");
  std::vector<double> out;
  for (const json& value : list) out.push_back(value.get<double>());
  return out;
}

// A node's own transform relative to its parent. A "matrix" wins outright: translation, rotation
// and scale are not looked at when it is there.
Matrix transformOf(const json& node) {
  Matrix matrix;
  if (node.contains("matrix")) {
    const std::vector<double> m = numbers(node, "matrix", 16);
    std::copy(m.begin(), m.end(), matrix.m.begin());
    return matrix;
  }
  Matrix t, r, s;
  if (node.contains("translation")) {
    const std::vector<double> v = numbers(node, "translation", 3);
    t.m[12] = v[0], t.m[13] = v[1], t.m[14] = v[2];
  }
  if (node.contains("rotation")) {
    const std::vector<double> q = numbers(node, "rotation", 4);
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // The rotation matrix of the quaternion (x, y, z, w), written column by column to match
    // Matrix, so each group of four below is a column and not a row. The formula takes a
    // quaternion of length one, and q is used as it stands. A quarter turn about z, (0, 0, 0.7071,
    // 0.7071), makes the first column (0, 1, 0), which sends the x axis to y.
    r.m = {1 - 2 * (y * y + z * z),
           2 * (x * y + z * w),
           2 * (x * z - y * w),
           0,
           2 * (x * y - z * w),
           1 - 2 * (x * x + z * z),
           2 * (y * z + x * w),
           0,
           2 * (x * z + y * w),
           2 * (y * z - x * w),
           1 - 2 * (x * x + y * y),
           0,
           0,
           0,
           0,
           1};
  }
  if (node.contains("scale")) {
    const std::vector<double> v = numbers(node, "scale", 3);
    s.m[0] = v[0], s.m[5] = v[1], s.m[10] = v[2];
  }
  // The scale acts first, then the rotation, then the translation. With a scale of 2 and a
  // translation of 10 along x, a point at 1 lands at 12; the other order would put it at 22.
  return t * r * s;
}

// Walks the scene over buffers it owns. The JSON is held by reference only, so the document must
// outlive the Reader, and a View points into buffers_, so it is good only while the Reader lives.
class Reader {
 public:
  Reader(const json& document, std::vector<std::vector<std::uint8_t>> buffers)
      : document_(document), buffers_(std::move(buffers)) {}

  // An accessor's elements: where each starts in its buffer, and how many components of
  // which type it has, all within the buffer.
  struct View {
    const std::uint8_t* start = nullptr;
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
  };

  // Resolves an accessor through its buffer view to a place in a buffer, checking each index and
  // range on the way. Whatever View comes back can be read for all elements below count without
  // further checks, which is what component relies on.
  View accessor(std::uint64_t index) const {
    const json& accessors = document_.at("accessors");
    if (index >= accessors.size()) throw std::runtime_error("an accessor that is not there");
    const json& a = accessors.at(index);
    if (a.contains("sparse")) throw std::runtime_error("sparse accessors are not read");
    View view;
    view.count = whole(a, "count", 0);
    view.componentType = int(whole(a, "componentType", 0));
    const std::string type = a.at("type").get<std::string>();
    // Only the two shapes needed here are known, single values for indices and triples for
    // positions; another type ends in the error below.
    view.components = type == "SCALAR" ? 1 : type == "VEC3" ? 3 : 0;
    if (view.components == 0) throw std::runtime_error("an accessor of type " + type);
    const std::size_t componentBytes = view.componentType == 5121   ? 1
                                       : view.componentType == 5123 ? 2
                                       : view.componentType == 5125 || view.componentType == 5126
                                           ? 4
                                           : 0;
    if (componentBytes == 0) throw std::runtime_error("an accessor of an unknown component type");
    if (!a.contains("bufferView")) throw std::runtime_error("an accessor with no buffer view");
    // The default of 0 is never used, as the line above has made sure the key is there.
    const std::uint64_t viewIndex = whole(a, "bufferView", 0);
    const json& views = document_.at("bufferViews");
    if (viewIndex >= views.size()) throw std::runtime_error("a buffer view that is not there");
    const json& v = views.at(viewIndex);
    const std::uint64_t bufferIndex = whole(v, "buffer", 0);
    if (bufferIndex >= buffers_.size()) throw std::runtime_error("a buffer that is not there");
    const std::vector<std::uint8_t>& buffer = buffers_[bufferIndex];
    const std::uint64_t viewOffset = whole(v, "byteOffset", 0),
                        viewLength = whole(v, "byteLength", 0);
    const std::uint64_t elementBytes = componentBytes * std::uint64_t(view.components);
    // With no stride given the elements lie packed, so the stride is the size of one: 12 bytes for
    // three floats.
    const std::uint64_t stride = whole(v, "byteStride", elementBytes);
    const std::uint64_t offset = whole(a, "byteOffset", 0);
    // The length is compared with what is left after the offset rather than adding the two, since
    // a sum of two large 64-bit numbers could wrap round to a small one.
    if (viewOffset > buffer.size() || viewLength > buffer.size() - viewOffset)
      throw std::runtime_error("buffer view " + std::to_string(viewIndex) +
                               " reaches past its buffer's " + std::to_string(buffer.size()) +
                               " bytes");
    // A stride below the element's size would make elements overlap.
    if (stride < elementBytes || stride > 252) throw std::runtime_error("a buffer view's stride");
    // Held in long double: a count near 2^64 must not wrap round to something that fits.
    const long double reach =
        static_cast<long double>(offset) +
        (view.count == 0 ? 0 : static_cast<long double>(stride) * (view.count - 1) + elementBytes);
    // The last element needs only its own bytes, not a full stride. Three positions at offset 12
    // with a stride of 16 reach 12 + 2 * 16 + 12 = 56, so a 56-byte view just holds them. An empty
    // accessor reaches as far as its offset, which keeps start within the view too.
    if (reach > static_cast<long double>(viewLength))
      throw std::runtime_error("accessor " + std::to_string(index) + " promises " +
                               std::to_string(view.count) + " elements, more than its " +
                               std::to_string(viewLength) + "-byte view holds");
    view.start = buffer.data() + viewOffset + offset;
    view.stride = std::size_t(stride);
    return view;
  }

  // Reads component k of an element as a double, which holds every 32-bit integer and every float
  // exactly, so one return type serves indices and positions alike. It checks no bounds: element
  // must be below view.count and k below view.components.
  static double component(const View& view, std::size_t element, int k) {
    const std::uint8_t* at = view.start + element * view.stride;
    switch (view.componentType) {
      case 5121:
        return at[k];
      case 5123: {
        std::uint16_t v;
        // Copied rather than read through a cast pointer, because a file's offsets and strides may
        // leave the value unaligned.
        std::memcpy(&v, at + 2 * k, 2);
        return v;
      }
      case 5125: {
        std::uint32_t v;
        std::memcpy(&v, at + 4 * k, 4);
        return v;
      }
      // Everything left is 5126, a float, since accessor lets no other component type through.
      default: {
        float v;
        std::memcpy(&v, at + 4 * k, 4);
        return v;
      }
    }
  }

  // How many triangles node and those under it hold, so that the limit is known before
  // anything is copied.
  std::uint64_t count(std::uint64_t nodeIndex, int depth) const {
    const json& node = nodeAt(nodeIndex, depth);
    std::uint64_t triangles = 0;
    if (node.contains("mesh"))
      for (const json& primitive : meshAt(whole(node, "mesh", 0)).at("primitives")) {
        const std::uint64_t mode = whole(primitive, "mode", 4);
        const std::uint64_t corners =
            primitive.contains("indices")
                ? accessor(whole(primitive, "indices", 0)).count
                : accessor(whole(primitive.at("attributes"), "POSITION", 0)).count;
        // These are the numbers primitiveInto produces: 7 corners as separate triangles give 2
        // with one corner left over, while 5 corners as a strip or fan give 3. Fewer than three
        // corners are caught before corners - 2 could wrap below zero. The two methods must change
        // together, or the limit and the reserved room no longer fit what is copied.
        triangles += mode == 4                                  ? corners / 3
                     : (mode == 5 || mode == 6) && corners >= 3 ? corners - 2
                                                                : 0;
      }
    if (node.contains("children"))
      for (const json& child : node.at("children"))
        triangles += count(child.get<std::uint64_t>(), depth + 1);
    return triangles;
  }

  // Makes the same walk as count, appending to out. A mesh used by several nodes is copied once
  // for each, with that node's transform, so its points appear several times.
  void gather(std::uint64_t nodeIndex, const Matrix& above, int depth, Mesh& out) const {
    const json& node = nodeAt(nodeIndex, depth);
    // The transform is built on the way down: above already holds all the ancestors, and the
    // children receive the product.
    const Matrix transform = above * transformOf(node);
    if (node.contains("mesh"))
      for (const json& primitive : meshAt(whole(node, "mesh", 0)).at("primitives"))
        primitiveInto(primitive, transform, out);
    if (node.contains("children"))
      for (const json& child : node.at("children"))
        gather(child.get<std::uint64_t>(), transform, depth + 1, out);
  }

 private:
  // The depth test is also what ends a cycle: a node that lists itself as a child would recurse
  // without end, but throws once depth passes the limit. Both walks come through here.
  const json& nodeAt(std::uint64_t index, int depth) const {
    if (depth > kDeepestNode)
      throw std::runtime_error("nodes nest deeper than " + std::to_string(kDeepestNode));
    const json& nodes = document_.at("nodes");
    if (index >= nodes.size()) throw std::runtime_error("a node that is not there");
    return nodes.at(index);
  }
  const json& meshAt(std::uint64_t index) const {
    const json& meshes = document_.at("meshes");
    if (index >= meshes.size()) throw std::runtime_error("a mesh that is not there");
    return meshes.at(index);
  }

  // Appends one primitive: first its points, transformed, then its corners moved up to where those
  // points begin in out.
  void primitiveInto(const json& primitive, const Matrix& m, Mesh& out) const {
    const std::uint64_t mode = whole(primitive, "mode", 4);
    if (mode != 4 && mode != 5 && mode != 6) return;  // points and lines show no surface
    const View points = accessor(whole(primitive.at("attributes"), "POSITION", 0));
    if (points.components != 3 || points.componentType != 5126)
      throw std::runtime_error("positions that are not three floats");
    // Corners are 32-bit, so the total must fit 32 bits; the casts of sizes and indices below
    // depend on this test.
    if (out.points.size() + points.count > std::numeric_limits<std::uint32_t>::max())
      throw std::runtime_error("more points than a model may have");
    // Where this primitive's points begin. The file's indices count from 0 within the primitive,
    // so with 100 points already in out its corner 2 becomes 102.
    const auto first = std::uint32_t(out.points.size());
    for (std::size_t i = 0; i < points.count; ++i) {
      const double x = component(points, i, 0), y = component(points, i, 1),
                   z = component(points, i, 2);
      const Point p{float(m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12]),
                    float(m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13]),
                    float(m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14])};
      // Tested after the transform and the narrowing to float, so a finite position that a huge
      // scale pushes out of range is caught too.
      if (!finite(p))
        throw std::runtime_error("point " + std::to_string(i + 1) +
                                 " has a coordinate that is not a finite number");
      out.points.push_back(p);
    }
    std::vector<std::uint32_t> corners;
    if (primitive.contains("indices")) {
      const View indices = accessor(whole(primitive, "indices", 0));
      if (indices.components != 1 || indices.componentType == 5126)
        throw std::runtime_error("indices that are not whole numbers");
      corners.reserve(indices.count);
      for (std::size_t i = 0; i < indices.count; ++i) {
        const auto index = std::uint64_t(component(indices, i, 0));
        // The bound is this primitive's own points, not all those in out; a larger index would
        // name a point of another primitive or none.
        if (index >= points.count)
          throw std::runtime_error("index " + std::to_string(i + 1) + " names point " +
                                   std::to_string(index + 1) + " of " +
                                   std::to_string(points.count));
        corners.push_back(std::uint32_t(index));
      }
    } else {
      // Without indices the points are taken in the order they are stored, which lets the code
      // below treat both cases alike.
      for (std::size_t i = 0; i < points.count; ++i) corners.push_back(std::uint32_t(i));
    }
    const std::size_t n = corners.size();
    if (mode == 4)
      for (std::size_t i = 0; i + 2 < n + 0 && i + 3 <= n; i += 3)
        out.corners.insert(out.corners.end(),
                           {first + corners[i], first + corners[i + 1], first + corners[i + 2]});
    else
      for (std::size_t i = 2; i < n; ++i) {
        // A strip turns every other triangle round; a fan keeps its first corner.
        const std::uint32_t a = mode == 6 ? corners[0] : corners[i - 2];
        out.corners.insert(out.corners.end(),
                           {first + a, first + corners[i - 1], first + corners[i]});
      }
  }

  const json& document_;
  std::vector<std::vector<std::uint8_t>> buffers_;
};

}  // namespace

// Unpacks the container if there is one, loads the buffers in the order the JSON lists them, since
// buffer views name them by position, and then runs the Reader's two walks.
base::Result<Mesh> readGltf(std::span<const std::uint8_t> bytes, const std::string& folder,
                            bool glb) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::span<const std::uint8_t> binary;
  if (glb) {
    // Twenty bytes are the 12-byte header and the first chunk's length and type; with fewer, the
    // fixed offsets read below would lie outside the file.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0)
      return failure("not a GLB file: no glTF header");
    if (little32(bytes, 4) != 2)
      return failure("a GLB of version " + std::to_string(little32(bytes, 4)) + ", not 2");
    // Held in 64 bits so that the sums with 20 and 8 below cannot wrap, however large the 32-bit
    // values are.
    const std::uint64_t length = little32(bytes, 8), jsonLength = little32(bytes, 12);
    if (length > bytes.size())
      return failure("the header promises " + std::to_string(length) + " bytes, the file has " +
                     std::to_string(bytes.size()));
    if (jsonLength + 20 > length || little32(bytes, 16) != 0x4E4F534A)
      return failure("the JSON chunk runs past the file's end");
    text = text.substr(20, jsonLength);
    const std::uint64_t binAt = 20 + jsonLength;
    // The second chunk may be absent, and then binary stays empty. With 100 bytes of JSON its
    // length is at 120, its type at 124 and its data from 128. Its end is held against the
    // header's length, so bytes after that are ignored.
    if (binAt + 8 <= length && little32(bytes, std::size_t(binAt) + 4) == 0x004E4942) {
      const std::uint64_t binLength = little32(bytes, std::size_t(binAt));
      if (binAt + 8 + binLength > length)
        return failure("the binary chunk runs past the file's end");
      binary = bytes.subspan(std::size_t(binAt) + 8, std::size_t(binLength));
    }
  }
  // Told not to throw, parse returns a discarded value on bad JSON. That matters because this line
  // is outside the try below.
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object())
    return failure("not glTF: the JSON does not read");
  // Missing keys and values of the wrong kind need no test of their own in here: the JSON library
  // throws on them, as the helpers do, and the catch at the end makes one failure line of it.
  try {
    if (!document.contains("asset") ||
        document.at("asset").value("version", "").rfind("2.", 0) != 0)
      return failure("not glTF 2.0: no asset version 2");
    std::vector<std::vector<std::uint8_t>> buffers;
    if (document.contains("buffers"))
      for (const json& buffer : document.at("buffers")) {
        const std::uint64_t length = whole(buffer, "byteLength", 0);
        if (!buffer.contains("uri")) {
          // Only the first buffer may go without a uri, and only when a binary chunk was found.
          if (!buffers.empty() || binary.empty()) return failure("a buffer with no data");
          if (length > binary.size())
            return failure("the first buffer is longer than the binary chunk");
          buffers.emplace_back(binary.begin(), binary.begin() + std::ptrdiff_t(length));
          continue;
        }
        const std::string uri = buffer.at("uri").get<std::string>();
        if (uri.rfind("data:", 0) == 0) {
          const std::size_t comma = uri.find(',');
          if (comma == std::string::npos ||
              uri.substr(0, comma).find(";base64") == std::string::npos)
            return failure("a data URI that is not base64");
          base::Result<std::vector<std::uint8_t>> data =
              base64(std::string_view(uri).substr(comma + 1));
          if (!data) return failure(data.error());
          // Text that decodes to more than byteLength is accepted, and the resize cuts it to size;
          // less is refused, since resize would fill the gap with zeros.
          if (data->size() < length) return failure("a data URI shorter than its byteLength");
          data->resize(std::size_t(length));
          buffers.push_back(std::move(*data));
          continue;
        }
        // A file beside the model, named relative to it; nothing above its folder or elsewhere.
        const std::filesystem::path relative(uri);
        // A colon rules out URIs with a scheme, such as http:, as well as drive letters.
        if (uri.find(':') != std::string::npos || relative.is_absolute() ||
            std::find(relative.begin(), relative.end(), "..") != relative.end())
          return failure("the buffer '" + base::printable(uri) +
                         "' is not a file beside the model");
        const std::filesystem::path path = std::filesystem::path(folder) / relative;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) return failure("the buffer '" + base::printable(uri) + "': " + error.message());
        // This and the next test come before the vector is made, so a huge byteLength alone cannot
        // make it take memory.
        if (size < length)
          return failure("the buffer '" + base::printable(uri) + "' holds " + std::to_string(size) +
                         " bytes, not the " + std::to_string(length) + " it promises");
        if (length > std::uint64_t(kMaxModelBytes))
          return failure("a buffer larger than a model may have");
        std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
        std::ifstream file(path, std::ios::binary);
        file.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
        if (!file) return failure("the buffer '" + base::printable(uri) + "' cannot be read");
        buffers.push_back(std::move(data));
      }
    const Reader reader(document, std::move(buffers));
    std::vector<std::uint64_t> roots;
    if (document.contains("scenes") && !document.at("scenes").empty()) {
      // A file that has scenes but names none gets its first.
      const std::uint64_t scene = whole(document, "scene", 0);
      if (scene >= document.at("scenes").size()) return failure("a scene that is not there");
      const json& sceneObject = document.at("scenes").at(scene);
      if (sceneObject.contains("nodes"))
        for (const json& node : sceneObject.at("nodes")) roots.push_back(node.get<std::uint64_t>());
    } else if (document.contains("nodes")) {
      for (std::uint64_t i = 0; i < document.at("nodes").size(); ++i) roots.push_back(i);
    }
    std::uint64_t triangles = 0;
    for (const std::uint64_t root : roots) triangles += reader.count(root, 0);
    // Tested between the two walks: count has allocated nothing for the mesh, and gather starts
    // only once the total is known to be allowed.
    if (triangles > kMaxModelTriangles)
      return failure(std::to_string(triangles) + " triangles, more than a model may have");
    Mesh mesh;
    // The total is exact for what gather appends, so corners does not have to grow while it is
    // filled.
    mesh.corners.reserve(std::size_t(triangles) * 3);
    for (const std::uint64_t root : roots) reader.gather(root, Matrix(), 0, mesh);
    return mesh;
  } catch (const std::exception& thrown) {
    return failure(std::string("not a glTF model it can read: ") + thrown.what());
  }
}

}  // namespace zelvane::maker
