#pragma once
// The readers behind readModel, one a format, over the file's bytes held whole. Each checks
// what the file promises against what it holds before it takes memory for it, and every
// index against the points there are.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "maker/model_file.h"

namespace zelvane::maker {

base::Result<Mesh> readObj(std::string_view text);
base::Result<Mesh> readStl(std::span<const std::uint8_t> bytes);
base::Result<Mesh> readPly(std::span<const std::uint8_t> bytes);
// folder: where external buffers are looked for; glb: the binary container rather than JSON.
base::Result<Mesh> readGltf(std::span<const std::uint8_t> bytes, const std::string& folder,
                            bool glb);

// A decimal number at the start of text (after blanks), as the text formats write them;
// the rest of text after it.
bool readNumber(std::string_view& text, double& value);
bool finite(const Point& p);

}  // namespace zelvane::maker
