#pragma once
// How every tool ends, whatever went wrong.
#include <string_view>

namespace zelvane::tools {

// Runs body as the tool's main. Running out of memory ends it with "NAME: out of memory" and
// status 1 instead of an abort, and output to standard output that could not be written (a
// full disk, a closed file) ends it with the reason and status 1 instead of 0.
int runMain(const char* name, int (*body)(int argc, char** argv), int argc, char** argv);

// "NAME: MESSAGE" on standard error. Messages carry file names and arguments from the user,
// so their control bytes are escaped: a name cannot retitle or clear the user's terminal.
void printError(const char* name, std::string_view message);

}  // namespace zelvane::tools
