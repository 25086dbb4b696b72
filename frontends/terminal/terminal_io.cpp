/*
 * Moves bytes through descriptors with poll and reads the window size; nothing is kept between
 * calls, and errno decides whether to retry or give up.
 */
#include "frontends/terminal/terminal_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace zelvane::frontends::terminal {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(std::size_t(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // A non-blocking descriptor is full: wait without limit for space instead of spinning. What
    // was already written has been cut off bytes, so the retry sends nothing twice.
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
  }
  return true;
}

ReadResult readSome(int fd, int wakeFd, int timeoutMs, std::string& bytes) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const int count = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
  if (count < 0) return errno == EINTR ? ReadResult::Interrupted : ReadResult::Closed;
  if (count == 0) return ReadResult::TimedOut;
  // Input goes before the wake descriptor, which is never read here and so stays ready. A hang-up
  // also sets revents, and the read then tells it as Closed.
  if (fds[0].revents != 0) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, std::size_t(n));
      return ReadResult::Data;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::Interrupted;
    return ReadResult::Closed;
  }
  return ReadResult::Interrupted;
}

std::optional<WindowSize> windowSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return WindowSize{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

}  // namespace zelvane::frontends::terminal
