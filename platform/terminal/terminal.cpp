#include "platform/terminal/terminal.h"

namespace zelvane::platform {

FrontEnd* openTerminalFrontEnd() { return nullptr; }

}  // namespace zelvane::platform
