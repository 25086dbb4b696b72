#pragma once
#include "platform/host.h"

namespace zelvane::platform {

// The front end for the zelvane binary: a window where a display server accepts one, else
// the terminal on standard input and output. Null, after one line on standard error, when
// there is neither.
FrontEnd* openFrontEnd();

}  // namespace zelvane::platform
