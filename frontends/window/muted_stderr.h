#pragma once
// Libraries that SDL loads print to standard error while they look for a device (libwayland's
// "XDG_RUNTIME_DIR is invalid", ALSA's list of the sound cards it tried): lines of no use to a
// user, who gets SDL's reason in our own message instead.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zelvane::frontends::window {

// Standard error goes to /dev/null while one lives, for every thread of the process.
class MutedStandardError {
 public:
  MutedStandardError() {
    std::fflush(stderr);
    saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~MutedStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  MutedStandardError(const MutedStandardError&) = delete;
  MutedStandardError& operator=(const MutedStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace zelvane::frontends::window
