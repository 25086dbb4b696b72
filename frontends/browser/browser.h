#pragma once
#include "pc/front_end.h"

namespace zelvane::platform {

// The web page: the canvas that shows the display model, the keyboard of the page, and the
// controls around them. There is one per page, and it always opens.
bool browserCanOpen();
FrontEnd* openBrowserFrontEnd();

}  // namespace zelvane::platform
