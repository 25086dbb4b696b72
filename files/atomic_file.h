#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "files/regular_file.h"

namespace zelvane::files {

// Writes through a temporary file in the same folder and renames it over path, so a reader
// never sees a partial file and a failure leaves path as it was. The temporary has no name
// while it is written (O_TMPFILE) where the file system allows, so that even SIGKILL leaves
// nothing; elsewhere it is a named .zelvane-*.tmp. A symbolic link is followed
// and its target replaced, the link kept. A new file gets the mode the umask gives, a
// replaced one keeps its mode. Refuses a path that names something other than a regular
// file (renaming over a device or a pipe would replace it), a link that leads nowhere, and
// the file of any of `inputs`. A named temporary is removed should SIGINT, SIGTERM or SIGHUP
// end the process meanwhile.
base::Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 std::span<const FileIdentity> inputs = {});

// While it lives, path is removed should SIGINT, SIGTERM or SIGHUP end the process; the
// signal then goes on to the handler found (a terminal's restore, say) or its default end. A
// signal found ignored (nohup's SIGHUP, SIGINT in a background job) is left ignored.
// A few at a time; a path longer than PATH_MAX is not covered. Not for use across threads.
class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const std::string& path);
  ~RemovedOnSignal() { release(); }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  // path is no longer to be removed (it was renamed, or is kept).
  void release();

 private:
  int slot_ = -1;
};

// The same for a file written in pieces: open, write as often as needed, commit. Until commit
// succeeds path is as it was; a file dropped or failed before then leaves nothing behind.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // The checks of writeFileAtomically, then a temporary file beside the target.
  base::Status open(const std::string& path, std::span<const FileIdentity> inputs = {});
  base::Status write(std::span<const std::uint8_t> bytes);
  // The replaced file's owner and mode, the data on disk, the rename, the folder on disk.
  base::Status commit();

 private:
  base::Failure failed(const char* what) const;

  std::string path_;       // as given, for messages
  std::string target_;     // what it leads to
  std::string temporary_;  // the file written
  int fd_ = -1;
  bool replacing_ = false;
  struct stat existing_ {};
  bool committed_ = false;
  std::optional<RemovedOnSignal> removedIfEnded_;
};

// For tests of the named temporary: set, every file is written through one.
inline bool namedTemporariesOnly = false;

// The reason to refuse writing to path when it is the file of one of inputs, else empty: a
// tool asks before it makes anything, so its input is never lost.
base::Status checkNotAnInput(const std::string& path, std::span<const FileIdentity> inputs);

}  // namespace zelvane::files
