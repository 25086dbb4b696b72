// Shows the codes each key gives through a real front end: every code getch returns is
// appended to a file, one key a line, until Esc arrives on its own.
//   zelvane_key_probe window|terminal CODES_FILE
#include <cstdio>
#include <cstring>
#include <fstream>

#include "frontends/terminal/terminal.h"
#include "frontends/window/window.h"
#include "pc/console.h"
#include "pc/front_end.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "terminal") != 0)) {
    std::fputs("usage: zelvane_key_probe window|terminal CODES_FILE\n", stderr);
    return 2;
  }
  using namespace zelvane::pc;
  const auto opened = std::strcmp(argv[1], "window") == 0
                          ? zelvane::frontends::window::openWindowFrontEnd()
                          : zelvane::frontends::terminal::openTerminalFrontEnd();
  if (!opened) {
    std::fprintf(stderr, "zelvane_key_probe: the %s front end did not open: %s\n", argv[1],
                 opened.error().c_str());
    return 1;
  }
  FrontEnd* frontEnd = *opened;
  setFrontEnd(frontEnd);
  std::ofstream out(argv[2], std::ios::trunc);
  zelvane::cputs("key probe ready");
  for (;;) {
    const int code = zelvane::getch();
    if (code == 27) break;
    // An extended key's scan code is already queued behind its 0.
    if (code == 0) {
      out << "0 " << zelvane::getch() << "\n";
    } else {
      out << code << "\n";
    }
    out.flush();
    zelvane::cputs(".");
  }
  out << "end\n";
  out.close();
  zelvane::exit(0);
}
