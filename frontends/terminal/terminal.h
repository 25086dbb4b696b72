#pragma once
#include "base/result.h"
#include "pc/front_end.h"

namespace zelvane::frontends::terminal {

// Whether standard input and output are both a terminal.
bool terminalCanOpen();
// The terminal on standard input and output, or why there is none.
// A terminal whose type (TERM) cannot place the cursor ends the process: one line on
// standard error, status 1, nothing written to it.
base::Result<pc::FrontEnd*> openTerminalFrontEnd();

}  // namespace zelvane::frontends::terminal
