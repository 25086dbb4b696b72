#pragma once
#include "platform/front_end.h"

namespace zelvane::platform {

// Whether standard input and output are both a terminal.
bool terminalCanOpen();
// The terminal on standard input and output, or null when they are not both a terminal.
FrontEnd* openTerminalFrontEnd();

}  // namespace zelvane::platform
