/*
 * Plays the terminal for a program under test, holding both ends of a pseudo-terminal for the
 * object's whole life. Input is written to the master, and output comes back through two loops
 * that poll before they read, so neither blocks on a silent program. Modes are read from the
 * slave, and the two free functions judge such snapshots.
 */
#include "tests/frontends/terminal/pty.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <stdexcept>

namespace zelvane::tests {

Pty::Pty(int columns, int rows, int widthPixels, int heightPixels) {
  winsize size{};
  size.ws_col = std::uint16_t(columns);
  size.ws_row = std::uint16_t(rows);
  size.ws_xpixel = std::uint16_t(widthPixels);
  size.ws_ypixel = std::uint16_t(heightPixels);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
}

Pty::~Pty() {
  ::close(master_);
  ::close(slave_);
}

void Pty::resize(int columns, int rows, int widthPixels, int heightPixels) {
  winsize size{};
  size.ws_col = std::uint16_t(columns);
  size.ws_row = std::uint16_t(rows);
  size.ws_xpixel = std::uint16_t(widthPixels);
  size.ws_ypixel = std::uint16_t(heightPixels);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void Pty::type(std::string_view bytes) {
  // A write may take only part of the bytes, so the loop drops what went out and offers the rest.
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("writing to the pty failed");
    bytes.remove_prefix(std::size_t(n));
  }
}

std::string Pty::readQuiet(int quietMs) {
  std::string out;
  for (;;) {
    pollfd ready{master_, POLLIN, 0};
    // The wait starts afresh with each chunk: output that pauses for less than quietMs keeps the
    // loop going.
    if (::poll(&ready, 1, quietMs) <= 0) return out;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, std::size_t(n));
  }
}

bool Pty::readUntil(std::string_view marker, std::string& out, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole call, however many chunks arrive.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // A marker may straddle what was read before and what comes now.
  const std::size_t start = out.size() >= marker.size() ? out.size() - marker.size() + 1 : 0;
  // With 10 bytes in out and a marker of 4, the search starts at index 7, so a marker wholly read
  // before the call does not count.
  while (out.find(marker, start) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{master_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which alone decides when
    // to give up.
    if (::poll(&ready, 1, int(left)) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    out.append(buffer, std::size_t(n));
  }
  return true;
}

termios Pty::modes() const {
  termios modes{};
  ::tcgetattr(slave_, &modes);
  return modes;
}

bool isRaw(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
         (modes.c_iflag & (ICRNL | IXON)) == 0 && (modes.c_oflag & OPOST) == 0;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

}  // namespace zelvane::tests
