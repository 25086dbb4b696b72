#pragma once
// Opening the files we read. A FIFO without a writer blocks an open for ever, a device can
// stream without end and a folder "opens" and then fails every read, so only regular files
// are read, and the open itself never waits.
#include <sys/types.h>

#include <optional>
#include <string>

#include "base/result.h"

namespace zelvane::files {

// Which file a path leads to: equal identities are the same file, by whatever name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A read-only descriptor of path, blocking reads as usual, or -1 with `reason` set: the
// system's text ("No such file or directory") or "not a regular file" (errno EISDIR for a
// folder, ENODEV for anything else). `identity`,
// when given, receives the identity of what was opened.
base::Result<int> openRegularFile(const std::string& path, FileIdentity* identity = nullptr);

// The identity of the file path leads to, through any symbolic links; none when there is none.
std::optional<FileIdentity> identityOf(const std::string& path);

}  // namespace zelvane::files
