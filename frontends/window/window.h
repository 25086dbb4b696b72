#pragma once
#include <string>

#include "pc/front_end.h"

namespace zelvane::platform {

// Whether the environment names a display server (or an SDL video driver) to try.
bool windowCanOpen();
// A window on the display server, or null when no display server accepts one.
FrontEnd* openWindowFrontEnd();
// Why openWindowFrontEnd last gave null, in SDL's words; empty when it was not tried.
std::string windowOpenFailure();

}  // namespace zelvane::platform
