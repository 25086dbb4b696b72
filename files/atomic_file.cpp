#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

namespace zelvane::platform {

namespace {

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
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

std::string folderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new name in folder, short whatever the target's length, so that a name as long as the
// file system allows still gets a temporary beside it. Created with mode 0666 so that the
// umask applies, as for any file a program creates.
int createTemporary(const std::string& folder, std::string& name) {
  static std::minstd_rand random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, ".zelvane-%08x.tmp", unsigned(random()));
    name = folder + "/" + leaf;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

base::Status checkNotAnInput(const std::string& path, std::span<const FileIdentity> inputs) {
  const std::optional<FileIdentity> output = identityOf(path);
  if (!output) return {};
  for (const FileIdentity& input : inputs)
    if (input == *output)
      return base::failure("will not write '" + path + "': it is the file being read");
  return {};
}

base::Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 std::span<const FileIdentity> inputs) {
  auto fail = [&](const char* what) {
    return base::failure(std::string("cannot ") + what + " '" + path +
                         "': " + std::strerror(errno));
  };

  // Renaming onto a symbolic link would replace the link; the file it leads to is the one meant.
  std::string target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      if (errno != ENOENT) return fail("write");
      return base::failure("cannot write '" + path + "': it is a symbolic link to nothing");
    }
    target = resolved;
    std::free(resolved);
  }

  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && !S_ISREG(existing.st_mode)) {
    return base::failure("cannot write '" + path + "': not a regular file");
  }
  if (!checkNotAnInput(target, inputs))
    return base::failure("will not write '" + path + "': it is the file being read");

  std::string name;
  const int fd = createTemporary(folderOf(target), name);
  if (fd < 0) return fail("write");
  TemporaryFile temporary(name, fd);

  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(temporary.fd(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (replacing) {
    // Best effort for the owner (only root may give a file away); the mode is the user's
    // choice and is kept, without set-id bits that belonged to the old owner.
    const bool sameOwner = ::fchown(temporary.fd(), existing.st_uid, existing.st_gid) == 0 ||
                           (existing.st_uid == ::geteuid() && existing.st_gid == ::getegid());
    const mode_t mode = existing.st_mode & (sameOwner ? 07777 : 01777);
    if (::fchmod(temporary.fd(), mode) != 0) return fail("write");
  }
  if (::fsync(temporary.fd()) != 0) return fail("write");
  if (!temporary.close()) return fail("write");
  if (::rename(name.c_str(), target.c_str()) != 0) return fail("replace");
  temporary.markRenamed();

  // Best effort: make the rename itself survive a crash.
  if (int dirFd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace zelvane::platform
