/*
 * Offers no window: openWindowFrontEnd returns null without trying a display.
 */
#include "platform/window/window.h"

namespace zelvane::platform {

FrontEnd* openWindowFrontEnd() { return nullptr; }

}  // namespace zelvane::platform
