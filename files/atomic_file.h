#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "files/regular_file.h"

namespace zelvane::platform {

// Writes through a temporary file in the same folder and renames it over path, so a reader
// never sees a partial file and a failure leaves path as it was. A symbolic link is followed
// and its target replaced, the link kept. A new file gets the mode the umask gives, a
// replaced one keeps its mode. Refuses a path that names something other than a regular
// file (renaming over a device or a pipe would replace it), a link that leads nowhere, and
// the file of any of `inputs`.
base::Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 std::span<const FileIdentity> inputs = {});

// The reason to refuse writing to path when it is the file of one of inputs, else empty: a
// tool asks before it makes anything, so its input is never lost.
base::Status checkNotAnInput(const std::string& path, std::span<const FileIdentity> inputs);

}  // namespace zelvane::platform
