#pragma once
// Whether the terminal named by TERM can do what the front end asks of it.
#include <string>

#include "base/result.h"

namespace zelvane::platform::terminal {

// Whether a terminal of this type (TERM's value; null when unset) can move its cursor to any
// cell; the reason, for the user, says why it cannot run Zelvane.
base::Status checkTerminalType(const char* type);

}  // namespace zelvane::platform::terminal
