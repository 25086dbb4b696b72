#pragma once
#include "pc/front_end.h"

namespace zelvane::platform {

// Whether standard input and output are both a terminal.
bool terminalCanOpen();
// The terminal on standard input and output, or null when they are not both a terminal.
// A terminal whose type (TERM) cannot place the cursor ends the process: one line on
// standard error, status 1, nothing written to it.
FrontEnd* openTerminalFrontEnd();

}  // namespace zelvane::platform
