#pragma once
// A pseudo-terminal for tests: the front end gets the slave side, the test plays the
// terminal on the master side.
#include <termios.h>

#include <string>
#include <string_view>

namespace zelvane::tests {

class Pty {
 public:
  explicit Pty(int columns = 80, int rows = 25, int widthPixels = 0, int heightPixels = 0);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  void resize(int columns, int rows, int widthPixels = 0, int heightPixels = 0);
  // Bytes as typed on the terminal's keyboard.
  void type(std::string_view bytes);
  // Everything the program writes within timeoutMs of the last byte.
  std::string readQuiet(int quietMs = 100);
  // Reads until marker has come (true) or timeoutMs passed; what came is appended to out.
  bool readUntil(std::string_view marker, std::string& out, int timeoutMs = 3000);
  termios modes() const;

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Tells raw mode from the modes a terminal starts in.
bool isRaw(const termios& modes);
// Every flag and control character the same.
bool sameModes(const termios& a, const termios& b);

}  // namespace zelvane::tests
