/*
 * Opens the path first and checks the descriptor afterwards, so the file judged is the one later
 * read, even if the path changes meanwhile.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelvane::files {

base::Result<int> openRegularFile(const std::string& path, FileIdentity* identity) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return base::failure(std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // The text is taken before close, which may itself change errno.
    base::Failure failed = base::failure(std::strerror(errno));
    ::close(fd);
    return failed;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after close, so that close cannot overwrite it.
    errno = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    return base::failure("not a regular file");
  }
  // Only the open had to be spared a wait; reads of a regular file never block anyway.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Reached only on success; a failed open leaves the caller's identity untouched.
  if (identity != nullptr) *identity = {info.st_dev, info.st_ino};
  return fd;
}

std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat info {};
  // Any stat failure gives none, denied access as much as a missing file.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace zelvane::files
