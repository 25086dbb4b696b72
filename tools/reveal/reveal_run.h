#pragma once
// zelvane-reveal's whole run, from its command line to the picture written and the status, in
// the calling process.

namespace zelvane::tools::reveal {

// Writes the result's line to standard output and a failure's to standard error; the status is
// the tool's: 0 found, 1 failed, 3 nothing found. Running out of memory is the caller's to end.
int runReveal(int argc, char** argv);

}  // namespace zelvane::tools::reveal
