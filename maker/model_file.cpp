/*
 * Reads a model file into a Mesh: a list of points and, three to a triangle, the indices of its
 * corners. readModel checks the file's extension, kind and size, loads it whole and hands the
 * bytes to the reader its extension selects, then puts the path before that reader's error.
 * readObj and the ASCII part of readStl consume their text from the front through nextWord and
 * readNumber, which move the view past what they took. A fault ends the read with a message, and
 * no partial mesh is returned.
 */
#include "maker/model_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "base/text.h"
#include "maker/model_formats.h"

namespace zelvane::maker {

using base::failure;

// readObj and readStl ask this of the narrowed floats, so a coordinate such as 1e39, finite as a
// double, is refused as well.
bool finite(const Point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Moves text past the number only on success; on failure it stays where it was. A newline is not
// among the blanks skipped, so a number on the next line is not taken.
bool readNumber(std::string_view& text, double& value) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r'))
    ++start;
  // from_chars takes no leading '+', which some writers put.
  if (start < text.size() && text[start] == '+') ++start;
  const char* first = text.data() + start;
  // Stops at the first character that cannot belong to the number. It also reads "inf" and "nan",
  // which readObj and readStl refuse through finite.
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (end == first) return false;
  // Past a double's range: read as the infinity it is, for the caller to refuse.
  if (error == std::errc::result_out_of_range)
    value = first[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  else if (error != std::errc())
    return false;
  // end is measured from the old front, so the skipped blanks go too: " 12 7" leaves " 7".
  text.remove_prefix(std::size_t(end - text.data()));
  return true;
}

namespace {

// Gives an empty word once only white space is left, which the loops over words take as their end.
// The word is a view into the caller's text, not a copy.
std::string_view nextWord(std::string_view& text) {
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  std::size_t end = start;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  const std::string_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

std::string lineAt(std::size_t line) {
  return "line " + std::to_string(line) + ": ";
}

}  // namespace

// "v X Y Z" points and "f A B C ..." faces, the rest (textures, normals, groups) passed by.
// A face's corners are "I", "I/T", "I//N" or "I/T/N", counted from 1, or from the end when
// negative; a polygon is a fan of triangles from its first corner.
base::Result<Mesh> readObj(std::string_view text) {
  Mesh mesh;
  // Points may come after the faces that name them, so the indices are checked at the end.
  std::vector<std::uint32_t> corners;
  std::vector<std::uint32_t> faceLines;  // the line each triangle came from, for messages
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    // A last line without a newline makes find return npos, which min brings down to the text's
    // size.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(text.size(), end + 1));
    const std::string_view keyword = nextWord(line);
    if (keyword == "v") {
      double x = 0, y = 0, z = 0;
      if (!readNumber(line, x) || !readNumber(line, y) || !readNumber(line, z))
        return failure(lineAt(lineNumber) + "a point needs three numbers");
      const Point p{float(x), float(y), float(z)};
      if (!finite(p))
        return failure(lineAt(lineNumber) + "a point has a coordinate that is not a finite number");
      mesh.points.push_back(p);
    } else if (keyword == "f") {
      std::vector<std::uint32_t> face;
      for (std::string_view word = nextWord(line); !word.empty(); word = nextWord(line)) {
        const std::string_view number = word.substr(0, word.find('/'));
        std::int64_t index = 0;
        const auto [stop, error] =
            std::from_chars(number.data(), number.data() + number.size(), index);
        if (error != std::errc() || stop != number.data() + number.size() || index == 0)
          return failure(lineAt(lineNumber) + "a face's corner '" + base::printable(word) +
                         "' is not a point's number");
        // Counted back from the points so far.
        if (index < 0) index += std::int64_t(mesh.points.size()) + 1;
        // With 10 points so far, -1 has become 10 and -10 has become 1, while -11 gives 0 and is
        // refused.
        if (index < 1)
          return failure(lineAt(lineNumber) + "a face's corner counts back past the first point");
        if (index > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
          return failure(lineAt(lineNumber) + "a face names point " + std::to_string(index) +
                         ", more than a model may have");
        face.push_back(std::uint32_t(index - 1));
      }
      if (face.size() < 3)
        return failure(lineAt(lineNumber) + "a face of fewer than three corners");
      // Corners 0 to 4 give (0, 1, 2), (0, 2, 3) and (0, 3, 4). One line number is kept for each
      // triangle, so the last check finds the line of corner i at i / 3.
      for (std::size_t c = 2; c < face.size(); ++c) {
        corners.insert(corners.end(), {face[0], face[c - 1], face[c]});
        faceLines.push_back(std::uint32_t(std::min<std::size_t>(lineNumber, UINT32_MAX)));
      }
      if (corners.size() / 3 > kMaxModelTriangles)
        return failure("more than " + std::to_string(kMaxModelTriangles) + " triangles");
    }
  }
  // ModelDepth indexes the points by these corners directly, so none may reach past the end.
  for (std::size_t i = 0; i < corners.size(); ++i)
    if (corners[i] >= mesh.points.size())
      return failure(lineAt(faceLines[i / 3]) + "a face names point " +
                     std::to_string(std::uint64_t(corners[i]) + 1) + " of " +
                     std::to_string(mesh.points.size()));
  mesh.corners = std::move(corners);
  return mesh;
}

// Binary: 80 bytes of header, a count, then 50 bytes a triangle (a normal, three corners and
// two spare bytes). A file that begins "solid" is ASCII unless its size fits its count
// exactly, as binary files whose header begins so do.
base::Result<Mesh> readStl(std::span<const std::uint8_t> bytes) {
  // Put together byte by byte, so the result does not depend on the machine's byte order or on
  // alignment.
  auto little32 = [&](std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
  };
  const std::int64_t size = std::int64_t(bytes.size());
  // The size test must come first, as the count is read from bytes 80 to 83. Two triangles need 84
  // + 100 = 184 bytes; the sum is made in 64 bits because 50 times a large count does not fit in
  // 32.
  const bool countFits = size >= 84 && 84 + 50 * std::int64_t(little32(80)) == size;
  const bool ascii = bytes.size() >= 5 && std::memcmp(bytes.data(), "solid", 5) == 0 && !countFits;
  Mesh mesh;
  if (!ascii) {
    if (size < 84)
      return failure("a binary STL needs 84 bytes of header, the file has " + std::to_string(size));
    const std::uint32_t count = little32(80);
    const std::int64_t needed = 84 + 50 * std::int64_t(count);
    // Refused before the reserve below, so a count the file cannot back claims no memory. Bytes
    // after the last triangle are ignored.
    if (needed > size)
      return failure("the header promises " + std::to_string(count) + " triangles (" +
                     std::to_string(needed) + " bytes), the file has " + std::to_string(size));
    if (count > kMaxModelTriangles)
      return failure(std::to_string(count) + " triangles, more than a model may have");
    mesh.points.reserve(std::size_t(count) * 3);
    mesh.corners.reserve(std::size_t(count) * 3);
    for (std::uint32_t t = 0; t < count; ++t) {
      // Past the triangle's 12-byte normal: the corners start at byte 96 for triangle 0 and at 146
      // for triangle 1.
      const std::size_t at = 84 + 50 * std::size_t(t) + 12;
      for (int c = 0; c < 3; ++c) {
        float xyz[3];
        for (int k = 0; k < 3; ++k) {
          const std::uint32_t word = little32(at + std::size_t(c * 12 + k * 4));
          std::memcpy(&xyz[k], &word, 4);
        }
        const Point p{xyz[0], xyz[1], xyz[2]};
        if (!finite(p))
          return failure("triangle " + std::to_string(t + 1) +
                         " has a coordinate that is not a finite number");
        // The size before the push is the new point's index; corners at the same place are not
        // merged.
        mesh.corners.push_back(std::uint32_t(mesh.points.size()));
        mesh.points.push_back(p);
      }
    }
    return mesh;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int inFacet = -1;  // corners of the facet being read, or -1 outside one
  std::size_t facets = 0;
  bool ended = false;
  nextWord(text);  // "solid"
  // Words that match no branch, such as "outer", "loop" and the normal's numbers, are passed over.
  for (std::string_view word = nextWord(text); !word.empty() && !ended; word = nextWord(text)) {
    if (word == "facet") {
      if (inFacet >= 0) return failure("facet " + std::to_string(facets + 1) + " has no endfacet");
      inFacet = 0;
    } else if (word == "vertex") {
      double x = 0, y = 0, z = 0;
      if (inFacet < 0 || !readNumber(text, x) || !readNumber(text, y) || !readNumber(text, z))
        return failure("facet " + std::to_string(facets + 1) + ": a vertex needs three numbers");
      const Point p{float(x), float(y), float(z)};
      if (!finite(p))
        return failure("facet " + std::to_string(facets + 1) +
                       " has a coordinate that is not a finite number");
      if (++inFacet > 3)
        return failure("facet " + std::to_string(facets + 1) + " has more than three corners");
      mesh.corners.push_back(std::uint32_t(mesh.points.size()));
      mesh.points.push_back(p);
    } else if (word == "endfacet") {
      // Outside a facet inFacet is -1, which the message reports as 0 corners.
      if (inFacet != 3)
        return failure("facet " + std::to_string(facets + 1) + " has " +
                       std::to_string(std::max(inFacet, 0)) + " corners, not three");
      inFacet = -1;
      if (++facets > kMaxModelTriangles)
        return failure("more than " + std::to_string(kMaxModelTriangles) + " triangles");
    } else if (word == "endsolid") {
      ended = true;
    }
  }
  if (!ended) return failure("the file ends before its endsolid");
  if (inFacet >= 0) return failure("facet " + std::to_string(facets + 1) + " has no endfacet");
  return mesh;
}

base::Result<Mesh> readModel(const std::string& path) {
  using base::failure;
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string name = base::printable(path);
  if (extension != ".obj" && extension != ".stl" && extension != ".ply" && extension != ".gltf" &&
      extension != ".glb")
    return failure(name + ": not a model this reads (.obj, .stl, .ply, .gltf or .glb)");
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  const std::uintmax_t size = regular ? std::filesystem::file_size(path, error) : 0;
  // Asked before regular, so a failed lookup gives the system's reason instead of "not a regular
  // file".
  if (error) return failure(name + ": " + error.message());
  if (!regular) return failure(name + ": not a regular file");
  if (size == 0) return failure(name + ": the file is empty");
  if (size > std::uintmax_t(kMaxModelBytes))
    return failure(name + ": " + std::to_string(size) + " bytes, more than a model may have (" +
                   std::to_string(kMaxModelBytes) + ")");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // A file that shrank after its size was taken comes up short here and is refused, not parsed
  // with zeros at its end.
  if (!file || file.gcount() != std::streamsize(bytes.size()))
    return failure(name + ": cannot be read");

  // Only a starting value: the extension test above leaves five cases and each is assigned below,
  // the last branch taking both .gltf and .glb.
  base::Result<Mesh> mesh = failure("");
  if (extension == ".obj")
    mesh = readObj({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  else if (extension == ".stl")
    mesh = readStl(bytes);
  else if (extension == ".ply")
    mesh = readPly(bytes);
  else
    mesh = readGltf(bytes, std::filesystem::path(path).parent_path().string(), extension == ".glb");
  if (!mesh) return failure(name + ": " + mesh.error());
  // An OBJ of points alone or a binary STL with a count of 0 parses without error, so a mesh with
  // nothing to draw is caught here.
  if (mesh->corners.empty()) return failure(name + ": the model holds no triangles");
  return mesh;
}

}  // namespace zelvane::maker
