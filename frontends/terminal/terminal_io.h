#pragma once
// Bytes to and from a terminal given by its file descriptors.
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::frontends::terminal {

// Writes all of bytes, waiting while the terminal is slow; false once it is gone.
bool writeAll(int fd, std::string_view bytes);

enum class ReadResult { Data, TimedOut, Interrupted, Closed };
// Waits up to timeoutMs (-1: no limit) for fd, or for wakeFd when that is not -1, and
// appends what fd has to bytes. Interrupted when a signal or wakeFd ended the wait.
ReadResult readSome(int fd, int wakeFd, int timeoutMs, std::string& bytes);

struct WindowSize {
  int columns = 0;
  int rows = 0;
  int widthPixels = 0;  // 0 when the terminal does not say
  int heightPixels = 0;
};
std::optional<WindowSize> windowSize(int fd);

}  // namespace zelvane::frontends::terminal
