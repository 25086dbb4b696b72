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

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

base::Failure AtomicFile::failed(const char* what) const {
  return base::failure(std::string("cannot ") + what + " '" + path_ + "': " + std::strerror(errno));
}

base::Status AtomicFile::open(const std::string& path, std::span<const FileIdentity> inputs) {
  path_ = path;
  // Renaming onto a symbolic link would replace the link; the file it leads to is the one meant.
  target_ = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      if (errno != ENOENT) return failed("write");
      return base::failure("cannot write '" + path + "': it is a symbolic link to nothing");
    }
    target_ = resolved;
    std::free(resolved);
  }

  replacing_ = ::stat(target_.c_str(), &existing_) == 0;
  if (replacing_ && !S_ISREG(existing_.st_mode))
    return base::failure("cannot write '" + path + "': not a regular file");
  if (!checkNotAnInput(target_, inputs))
    return base::failure("will not write '" + path + "': it is the file being read");

  fd_ = createTemporary(folderOf(target_), temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    return failed("write");
  }
  return {};
}

base::Status AtomicFile::write(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return failed("write");
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return {};
}

base::Status AtomicFile::commit() {
  if (replacing_) {
    // Best effort for the owner (only root may give a file away); the mode is the user's
    // choice and is kept, without set-id bits that belonged to the old owner.
    const bool sameOwner = ::fchown(fd_, existing_.st_uid, existing_.st_gid) == 0 ||
                           (existing_.st_uid == ::geteuid() && existing_.st_gid == ::getegid());
    const mode_t mode = existing_.st_mode & (sameOwner ? 07777 : 01777);
    if (::fchmod(fd_, mode) != 0) return failed("write");
  }
  if (::fsync(fd_) != 0) return failed("write");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return failed("write");
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failed("replace");
  committed_ = true;

  // Best effort: make the rename itself survive a crash.
  if (int dirFd = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

base::Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 std::span<const FileIdentity> inputs) {
  AtomicFile file;
  if (base::Status opened = file.open(path, inputs); !opened) return opened;
  if (base::Status written = file.write(bytes); !written) return written;
  return file.commit();
}

}  // namespace zelvane::platform
