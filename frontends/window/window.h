#pragma once
#include "base/result.h"
#include "pc/front_end.h"

namespace zelvane::frontends::window {

// Whether the environment names a display server (or an SDL video driver) to try.
bool windowCanOpen();
// A window on the display server, or why none opened, in SDL's words.
base::Result<pc::FrontEnd*> openWindowFrontEnd();

}  // namespace zelvane::frontends::window
