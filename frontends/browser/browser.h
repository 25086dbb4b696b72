#pragma once
#include "base/result.h"
#include "pc/front_end.h"

namespace zelvane::frontends::browser {

// The web page: the canvas that shows the display model, the keyboard of the page, and the
// controls around them. There is one per page, and it always opens.
bool browserCanOpen();
base::Result<pc::FrontEnd*> openBrowserFrontEnd();

}  // namespace zelvane::frontends::browser
