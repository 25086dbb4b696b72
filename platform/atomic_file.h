#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace zelvane::platform {

// Writes through a temporary file in the same folder and renames it over path, so a reader
// never sees a partial file and a failure leaves path as it was. Refuses a path that names
// something other than a regular file: renaming over a device or a pipe would replace it.
// False, with a one-line reason, on failure.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& error);

}  // namespace zelvane::platform
