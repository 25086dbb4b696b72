/*
 * Returns the display model and generator to their starting state and registers bundled files as
 * fallbacks.
 */
#include "pc/host.h"

#include <string>

#include "files/bundled_file.h"
#include "pc/clib.h"

namespace zelvane::pc {

void resetDisplay() {
  display() = Display{};
  zelvane::srand(1);
}

void fallBackToBundledFile(std::string_view name) {
  fallBackToFile(std::string(name), files::bundledFile(name));
}

}  // namespace zelvane::pc
