/*
 * Replaces a file's content in one step. The bytes go to a temporary file beside the target, which
 * gets its final mode, is flushed and closed, and only then takes over the target's name. A guard
 * object holds the descriptor and the temporary name, so a return after a failed step cleans up
 * both.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelvane::platform {

namespace {

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  int fd() const { return fd_; }
  // Clears fd_ first, so the destructor cannot close the same descriptor number again, even when
  // this close fails.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void markRenamed() { renamed_ = true; }

 private:
  std::string path_;
  int fd_;
  bool renamed_ = false;
};

}  // namespace

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& error) {
  auto fail = [&](const char* what) {
    error = std::string("cannot ") + what + " '" + path + "': " + std::strerror(errno);
    return false;
  };

  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    error = "cannot write '" + path + "': not a regular file";
    return false;
  }

  // mkstemp fills in the X's in place, so name then holds the real file name that the rename
  // needs.
  std::string name = path + ".tmp.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return fail("write");
  TemporaryFile temporary(name, fd);

  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take less than asked: with 10 bytes left and 4 written, data moves on by 4 and the
    // loop asks for the other 6.
    const ssize_t written = ::write(temporary.fd(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // mkstemp makes the file private; what we write is for reading and sharing.
  if (::fchmod(temporary.fd(), 0644) != 0) return fail("write");
  // Must come before the rename, or a crash could leave path naming a file whose data never
  // reached the disk.
  if (::fsync(temporary.fd()) != 0) return fail("write");
  if (!temporary.close()) return fail("write");
  if (::rename(name.c_str(), path.c_str()) != 0) return fail("replace");
  temporary.markRenamed();

  // Best effort: make the rename itself survive a crash.
  const std::string::size_type slash = path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace zelvane::platform
