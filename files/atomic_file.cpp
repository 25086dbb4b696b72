#include "files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <utility>

namespace zelvane::files {

namespace {

// The files that would be left half made should the user end the process (Ctrl+C, SIGTERM, a
// closed terminal), removed by the handler before the signal goes on to what it did before.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kMostRemoved = 4;
char removedOnSignal[kMostRemoved][PATH_MAX];
int registeredCount = 0;
struct sigaction before[std::size(kEndingSignals)];
bool handled[std::size(kEndingSignals)];  // a signal found ignored stays ignored: nohup's SIGHUP

void removeAndPassOn(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  for (const char* path : removedOnSignal)
    if (path[0] != '\0') ::unlink(path);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] != signal) continue;
    const struct sigaction& earlier = before[i];
    if ((earlier.sa_flags & SA_SIGINFO) != 0) {
      earlier.sa_sigaction(signal, info, context);
    } else if (earlier.sa_handler == SIG_DFL) {
      // Ends the process as the signal would have, once this handler returns.
      ::signal(signal, SIG_DFL);
      ::raise(signal);
    } else if (earlier.sa_handler != SIG_IGN) {
      earlier.sa_handler(signal);
    }
  }
  errno = savedErrno;
}

// Holds the ending signals off while the list and the handlers change.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  const EndingSignalsHeld held;
  for (int i = 0; i < kMostRemoved; ++i) {
    if (removedOnSignal[i][0] != '\0') continue;
    if (registeredCount++ == 0) {
      struct sigaction remove {};
      remove.sa_sigaction = removeAndPassOn;
      remove.sa_flags = SA_SIGINFO;
      sigfillset(&remove.sa_mask);
      for (std::size_t s = 0; s < std::size(kEndingSignals); ++s) {
        ::sigaction(kEndingSignals[s], nullptr, &before[s]);
        handled[s] = (before[s].sa_flags & SA_SIGINFO) != 0 || before[s].sa_handler != SIG_IGN;
        if (handled[s]) ::sigaction(kEndingSignals[s], &remove, nullptr);
      }
    }
    path.copy(removedOnSignal[i], path.size());
    removedOnSignal[i][path.size()] = '\0';
    slot_ = i;
    return;
  }
}

void RemovedOnSignal::release() {
  if (slot_ < 0) return;
  const EndingSignalsHeld held;
  removedOnSignal[slot_][0] = '\0';
  slot_ = -1;
  if (--registeredCount == 0)
    for (std::size_t s = 0; s < std::size(kEndingSignals); ++s)
      if (handled[s]) ::sigaction(kEndingSignals[s], &before[s], nullptr);
}

namespace {

// What a path leads to that is no regular file, for messages.
std::string kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "something else";
}

std::string folderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new name in folder, short whatever the target's length, so that a name as long as the
// file system allows still gets a temporary beside it. Created with mode 0666 so that the
// umask applies, as for any file a program creates.
std::string temporaryName(const std::string& folder) {
  static std::minstd_rand random(std::random_device{}());
  char leaf[32];
  std::snprintf(leaf, sizeof leaf, ".zelvane-%08x.tmp", unsigned(random()));
  return folder + "/" + leaf;
}

int createTemporary(const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporaryName(folder);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::string procPathOf(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A file in folder with no name until it is linked in, so that an end no handler sees (SIGKILL,
// the memory killer, a lost machine) leaves nothing; -1 where the file system or a missing
// /proc cannot give one a name later.
int createUnnamed(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::access(procPathOf(fd).c_str(), F_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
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
      // /dev/stdout into a pipe leads to "pipe:[...]", which is no name but is something.
      struct stat through {};
      if (::stat(path.c_str(), &through) == 0)
        return base::failure("cannot write '" + path + "': it is " + kindOf(through.st_mode) +
                             ", not a regular file");
      return base::failure("cannot write '" + path + "': it is a symbolic link to nothing");
    }
    target_ = resolved;
    std::free(resolved);
  }

  replacing_ = ::stat(target_.c_str(), &existing_) == 0;
  if (replacing_ && !S_ISREG(existing_.st_mode))
    return base::failure("cannot write '" + path + "': it is " + kindOf(existing_.st_mode) +
                         ", not a regular file");
  if (!checkNotAnInput(target_, inputs))
    return base::failure("will not write '" + path + "': it is the file being read");

  {
    // No moment in which a signal could leave the temporary behind.
    const EndingSignalsHeld held;
    fd_ = namedTemporariesOnly ? -1 : createUnnamed(folderOf(target_));
    if (fd_ < 0) {
      fd_ = createTemporary(folderOf(target_), temporary_);
      if (fd_ >= 0) removedIfEnded_.emplace(temporary_);
    }
  }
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
  // A name of its own first: a link cannot replace a file, a rename can.
  for (int attempt = 0; temporary_.empty() && attempt < 100; ++attempt) {
    const EndingSignalsHeld held;
    std::string name = temporaryName(folderOf(target_));
    if (::linkat(AT_FDCWD, procPathOf(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      temporary_ = std::move(name);
      removedIfEnded_.emplace(temporary_);
    } else if (errno != EEXIST) {
      return failed("write");
    }
  }
  if (temporary_.empty()) return failed("write");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return failed("write");
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failed("replace");
  committed_ = true;
  removedIfEnded_.reset();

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

}  // namespace zelvane::files
