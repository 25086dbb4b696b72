/*
 * Puts the shared display model and the random generator back to their starting state.
 */
#include "platform/host.h"

#include "platform/clib.h"

namespace zelvane::platform {

void resetDisplay() {
  display() = Display{};
  zelvane::srand(1);
}

}  // namespace zelvane::platform
