#include "tools/command_line/tool_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/text.h"

namespace zelvane::tools {

void printError(const char* name, std::string_view message) {
  std::fprintf(stderr, "%s: %s\n", name, base::printable(message).c_str());
}

int runMain(const char* name, int (*body)(int argc, char** argv), int argc, char** argv) {
  int status = 1;
  try {
    status = body(argc, argv);
  } catch (const std::bad_alloc&) {
    // Whatever it was making was let go on the way here, so a message still fits.
    std::fprintf(stderr, "%s: out of memory\n", name);
    status = 1;
  }
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const std::string reason = errno != 0 ? std::strerror(errno) : "write error";
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", name, reason.c_str());
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace zelvane::tools
