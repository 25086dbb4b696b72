#pragma once
// What the host of the program (the zelvane binary, a tool, a test) sets up before the
// program runs: the front end that shows the display model, and the hooks behind the C
// library services.
#include <string_view>

#include "pc/front_end.h"
#include "pc/library_hooks.h"

namespace zelvane::pc {

// Back to the state of a machine just switched on: text screen blank in light grey on black,
// no keys, graphics closed, nothing registered, the generator seeded with 1.
void resetDisplay();

// Lets fopen(name) fall back to the copy that came with Zelvane wherever the current
// directory has none.
void fallBackToBundledFile(std::string_view name);

}  // namespace zelvane::pc
