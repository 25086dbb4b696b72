#pragma once
#include "platform/host.h"

namespace zelvane::platform {

// The terminal on standard input and output, or null when they are not both a terminal.
FrontEnd* openTerminalFrontEnd();

}  // namespace zelvane::platform
