#pragma once
#include "platform/host.h"

namespace zelvane::platform {

// A window on the display server, or null when no display server accepts one.
FrontEnd* openWindowFrontEnd();

}  // namespace zelvane::platform
