// PLY: a text header of elements, each a count and properties, then the elements' values in
// ASCII or in binary of either byte order. Points are the "vertex" element's x, y and z,
// faces the "face" element's vertex_indices (or vertex_index) lists; the rest is passed by.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "base/text.h"
#include "maker/model_formats.h"

namespace zelvane::maker {
namespace {

using base::failure;

// Reads a PLY in two stages. readPly first turns the header lines into a list of Elements with
// their Properties, and checks that the bytes after the header can hold what is promised. It then
// goes through the elements in header order, drawing each value as a double from one Values
// cursor, so the values it has no use for must be read as well to reach the next. Vertices become
// points and faces are cut into triangles; since a face's indices are checked against the points
// read so far, the vertex element has to come before the faces.
enum class Type { Int8, Uint8, Int16, Uint16, Int32, Uint32, Float32, Float64, None };

// Both families of names are known, so "uchar" and "uint8" give the same Type. An unknown or empty
// name gives None, which the header loop turns into a failure.
Type typeNamed(const std::string& name) {
  static const std::pair<const char*, Type> kTypes[] = {
      {"char", Type::Int8},      {"int8", Type::Int8},       {"uchar", Type::Uint8},
      {"uint8", Type::Uint8},    {"short", Type::Int16},     {"int16", Type::Int16},
      {"ushort", Type::Uint16},  {"uint16", Type::Uint16},   {"int", Type::Int32},
      {"int32", Type::Int32},    {"uint", Type::Uint32},     {"uint32", Type::Uint32},
      {"float", Type::Float32},  {"float32", Type::Float32}, {"double", Type::Float64},
      {"float64", Type::Float64}};
  for (const auto& [text, type] : kTypes)
    if (name == text) return type;
  return Type::None;
}

std::size_t bytesOf(Type type) {
  // Indexed by the enum's value, so the order must follow Type's: Float64 is at position 7 and
  // takes 8 bytes. None takes 0.
  static constexpr std::size_t kBytes[] = {1, 1, 2, 2, 4, 4, 4, 8, 0};
  return kBytes[int(type)];
}

// For a list, type is that of its items and countType that of the number before them; a countType
// of None marks a single value.
struct Property {
  std::string name;
  Type type = Type::None;
  Type countType = Type::None;  // a list's, else None
};

struct Element {
  std::string name;
  std::uint64_t count = 0;
  std::vector<Property> properties;
};

// The body, value by value, whichever way it is written.
class Values {
 public:
  // The format uses the codes noted at format_ below, the same ones the header's format line is
  // turned into.
  Values(std::span<const std::uint8_t> body, int format) : body_(body), format_(format) {}

  // Gives the next value and moves past it, or returns false when the body ends or holds no number
  // there. In ASCII the type is not looked at, and the text alone decides the value.
  bool read(Type type, double& value) {
    if (format_ == 0) {
      std::string_view text(reinterpret_cast<const char*>(body_.data()) + at_, body_.size() - at_);
      // Line ends count as blanks between values.
      std::size_t skip = 0;
      while (skip < text.size() &&
             (text[skip] == '\n' || text[skip] == '\r' || text[skip] == ' ' || text[skip] == '\t'))
        ++skip;
      text.remove_prefix(skip);
      const std::size_t before = text.size();
      if (!readNumber(text, value)) return false;
      // Moves on by the blanks skipped plus what readNumber took off the front. At "  12 7" skip
      // is 2, before is 4 and " 7" is left, so at_ grows by 2 + 4 - 2 = 4.
      at_ += skip + before - text.size();
      return true;
    }
    const std::size_t size = bytesOf(type);
    // Because at_ never passes the end of the body, the subtraction cannot wrap; adding size to
    // at_ first is not needed.
    if (body_.size() - at_ < size) return false;
    std::uint8_t raw[8];
    // Leaves the lowest byte first in raw whichever order the file has: a big-endian 00 00 00 05
    // is stored as 05 00 00 00. The copies below take the bytes in that order.
    for (std::size_t i = 0; i < size; ++i) raw[i] = body_[at_ + (format_ == 1 ? i : size - 1 - i)];
    at_ += size;
    switch (type) {
      case Type::Int8:
        value = std::int8_t(raw[0]);
        break;
      case Type::Uint8:
        value = raw[0];
        break;
      case Type::Int16: {
        std::int16_t v;
        std::memcpy(&v, raw, 2);
        value = v;
        break;
      }
      case Type::Uint16: {
        std::uint16_t v;
        std::memcpy(&v, raw, 2);
        value = v;
        break;
      }
      case Type::Int32: {
        std::int32_t v;
        std::memcpy(&v, raw, 4);
        value = v;
        break;
      }
      case Type::Uint32: {
        std::uint32_t v;
        std::memcpy(&v, raw, 4);
        value = v;
        break;
      }
      case Type::Float32: {
        float v;
        std::memcpy(&v, raw, 4);
        value = v;
        break;
      }
      case Type::Float64: {
        double v;
        std::memcpy(&v, raw, 8);
        value = v;
        break;
      }
      case Type::None:
        return false;
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> body_;
  int format_;  // 0 ASCII, 1 little-endian, 2 big-endian
  std::size_t at_ = 0;
};

}  // namespace

base::Result<Mesh> readPly(std::span<const std::uint8_t> bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (all.substr(0, 4) != "ply\n" && all.substr(0, 5) != "ply\r\n")
    return failure("not a PLY file: no 'ply' line");
  std::size_t end = all.find("end_header");
  if (end == std::string_view::npos || end > 1 << 20) return failure("no end_header");
  // The body starts after the line feed that ends the end_header line, which also steps over a
  // carriage return before it. With no line feed at all the body is empty.
  std::size_t bodyStart = all.find('\n', end);
  bodyStart = bodyStart == std::string_view::npos ? all.size() : bodyStart + 1;
  std::istringstream lines{std::string(all.substr(0, end))};
  int format = -1;
  std::vector<Element> elements;
  for (std::string line; std::getline(lines, line);) {
    // Files with CR LF line ends leave the CR on each line, where it would stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word;
    words >> word;
    // Lines that start with another word, such as comments, match none of the branches and are
    // passed over.
    if (word == "format") {
      words >> word;
      format = word == "ascii"                  ? 0
               : word == "binary_little_endian" ? 1
               : word == "binary_big_endian"    ? 2
                                                : -1;
      if (format < 0) return failure("the format '" + base::printable(word) + "' is none PLY has");
    } else if (word == "element") {
      Element element;
      std::string count;
      words >> element.name >> count;
      // At most 12 digits, so stoull below can neither throw nor overflow; the largest count that
      // gets through is 999999999999.
      if (count.empty() || count.size() > 12 ||
          count.find_first_not_of("0123456789") != std::string::npos)
        return failure("the element '" + base::printable(element.name) + "' has no count");
      element.count = std::stoull(count);
      elements.push_back(std::move(element));
    } else if (word == "property") {
      // A property belongs to the element line last seen, so there must be one before back() is
      // used.
      if (elements.empty()) return failure("a property before any element");
      Property property;
      std::string type;
      words >> type;
      if (type == "list") {
        std::string countType, itemType;
        words >> countType >> itemType;
        property.countType = typeNamed(countType);
        property.type = typeNamed(itemType);
        // A list's length has to be of a whole-number type. An unknown type name is caught by the
        // same test, being None.
        if (property.countType == Type::None || property.countType == Type::Float32 ||
            property.countType == Type::Float64)
          return failure("a list's count of type '" + base::printable(countType) + "'");
      } else {
        property.type = typeNamed(type);
      }
      words >> property.name;
      if (property.type == Type::None) return failure("a property of no type PLY has");
      elements.back().properties.push_back(std::move(property));
    }
  }
  if (format < 0) return failure("no format line");

  // What the body must hold at the least, before any room is taken for it: in binary each
  // value's bytes (a list at least its count), in ASCII a digit and a blank a value.
  const std::uint64_t body = bytes.size() - bodyStart;
  // A long double, as a large count times many properties could wrap a 64-bit integer to something
  // that fits. In binary, 8 vertices of three floats and 6 faces with a one-byte count need at
  // least 8 * 12 + 6 * 1 = 102 bytes.
  long double least = 0;
  std::string promised;
  for (const Element& element : elements) {
    std::uint64_t each = 0;
    for (const Property& property : element.properties)
      each += format == 0
                  ? 2
                  : bytesOf(property.countType != Type::None ? property.countType : property.type);
    least += static_cast<long double>(element.count) * each;
    promised += (promised.empty() ? "" : " and ") + std::to_string(element.count) + " " +
                base::printable(element.name);
  }
  if (least > static_cast<long double>(body))
    return failure("the header promises " + promised + ", more than the " + std::to_string(body) +
                   " bytes after it hold");

  Mesh mesh;
  // One cursor serves all the elements, so its place carries over from each to the next.
  Values values(bytes.subspan(bodyStart), format);
  std::vector<double> row;
  std::vector<std::uint32_t> face;
  for (const Element& element : elements) {
    const bool isVertex = element.name == "vertex", isFace = element.name == "face";
    // Positions within the element's properties, -1 for not found. They are looked up by name
    // because a file may put the properties in any order and mix others among them.
    int x = -1, y = -1, z = -1, indices = -1;
    for (std::size_t i = 0; i < element.properties.size(); ++i) {
      const Property& property = element.properties[i];
      if (property.countType == Type::None) {
        if (property.name == "x") x = int(i);
        if (property.name == "y") y = int(i);
        if (property.name == "z") z = int(i);
      } else if (property.name == "vertex_indices" || property.name == "vertex_index") {
        indices = int(i);
      }
    }
    if (isVertex) {
      if (x < 0 || y < 0 || z < 0) return failure("the vertex element has no x, y and z");
      // Keeps each point's index within the 32 bits a corner has.
      if (element.count > std::numeric_limits<std::uint32_t>::max())
        return failure("more points than a model may have");
      // The room taken is bounded by the file: the size test above has passed, and a vertex with
      // x, y and z needs at least 3 bytes of body, so count cannot exceed a third of it.
      mesh.points.reserve(std::size_t(element.count));
    }
    if (isFace && indices < 0) return failure("the face element has no vertex_indices");
    // One slot for each property, refilled for every row; a list's slot is left unused.
    row.resize(element.properties.size());
    for (std::uint64_t n = 0; n < element.count; ++n) {
      for (std::size_t i = 0; i < element.properties.size(); ++i) {
        const Property& property = element.properties[i];
        if (property.countType == Type::None) {
          if (!values.read(property.type, row[i]))
            return failure(base::printable(element.name) + " " + std::to_string(n + 1) +
                           ": the file ends or holds no number where a value should be");
          continue;
        }
        double count = 0;
        // The largest list allowed has 65536 items. A negative count, which the signed types can
        // hold, is refused here before it becomes a loop bound.
        if (!values.read(property.countType, count) || count < 0 || count > 1 << 16)
          return failure(base::printable(element.name) + " " + std::to_string(n + 1) +
                         ": a list without a count it can hold");
        face.clear();
        // The items of every list are read, whatever the list is for, because the cursor must get
        // past them to the next value.
        for (int k = 0; k < int(count); ++k) {
          double index = 0;
          if (!values.read(property.type, index))
            return failure(base::printable(element.name) + " " + std::to_string(n + 1) +
                           ": the file ends inside a list");
          if (isFace && int(i) == indices) {
            // Written as not (index >= 0) so that a NaN fails as well. In the message, an index of
            // 1e12 or more is not printed, which keeps the conversion to a 64-bit integer in
            // range.
            if (!(index >= 0) || index >= double(mesh.points.size()) || index != std::floor(index))
              return failure("face " + std::to_string(n + 1) + " names point " +
                             (index >= 0 && index < 1e12 ? std::to_string(std::int64_t(index) + 1)
                                                         : std::string("out of range")) +
                             " of " + std::to_string(mesh.points.size()));
            face.push_back(std::uint32_t(index));
          }
        }
        // A face of fewer than three corners adds nothing and is no error.
        if (isFace && int(i) == indices && face.size() >= 3) {
          // Cuts a polygon into a fan around its first corner: a face of 4, 5, 6, 7 gives (4, 5,
          // 6) and (4, 6, 7), and n corners give n - 2 triangles.
          for (std::size_t c = 2; c < face.size(); ++c)
            mesh.corners.insert(mesh.corners.end(), {face[0], face[c - 1], face[c]});
          // Tested after each face, since the header tells how many faces there are but not how
          // many corners they have. A single face can pass the limit by no more than its own
          // triangles before this stops it.
          if (mesh.triangles() > kMaxModelTriangles)
            return failure("more than " + std::to_string(kMaxModelTriangles) + " triangles");
        }
      }
      if (isVertex) {
        // The row is complete at this point, so x, y and z are there wherever they stood among the
        // properties.
        const Point p{float(row[std::size_t(x)]), float(row[std::size_t(y)]),
                      float(row[std::size_t(z)])};
        // The test is on the narrowed floats, so a double too large for a float is refused as well
        // as one that was not finite in the file.
        if (!finite(p))
          return failure("point " + std::to_string(n + 1) +
                         " has a coordinate that is not a finite number");
        mesh.points.push_back(p);
      }
    }
  }
  // A file with vertices and no face element gets here too, and gives a mesh of points with no
  // triangles.
  return mesh;
}

}  // namespace zelvane::maker
