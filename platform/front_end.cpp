/*
 * Holds one process-wide pointer to the front end without owning it; it must be set before the
 * first use, which otherwise aborts.
 */
#include "platform/front_end.h"

#include <cstdio>
#include <cstdlib>

namespace zelvane::platform {

namespace {

FrontEnd* current = nullptr;

}  // namespace

void setFrontEnd(FrontEnd* frontEnd) {
  current = frontEnd;
}

FrontEnd& frontEnd() {
  if (current == nullptr) {
    std::fputs("zelvane: internal error: no front end set\n", stderr);
    std::abort();
  }
  return *current;
}

}  // namespace zelvane::platform
