#pragma once
// What the host of the program (the zelvane binary, a tool, a test) sets up before the
// program runs: the front end that shows the display model, and the hooks behind the C
// library services.
#include "platform/front_end.h"
#include "platform/library_hooks.h"

namespace zelvane::platform {

// Back to the state of a machine just switched on: text screen blank in light grey on black,
// no keys, graphics closed, nothing registered, the generator seeded with 1.
void resetDisplay();

}  // namespace zelvane::platform
