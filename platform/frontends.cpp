#include "platform/frontends.h"

#include <cstdio>

namespace zelvane::platform {

FrontEnd* openFrontEnd() {
  std::fputs("zelvane: no display to run on: no window system and no terminal front end\n",
             stderr);
  return nullptr;
}

}  // namespace zelvane::platform
