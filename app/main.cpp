// zelvane: the program in a window, or in the terminal it was started from.
#include <cstdio>

#include "app/main_loop.h"
#include "platform/bundled_file.h"
#include "platform/frontends.h"
#include "platform/host.h"

int main() {
  zelvane::platform::fallBackToBundledFile("zlvv1.dat");
  zelvane::platform::FrontEnd* frontEnd = zelvane::platform::openFrontEnd();
  if (frontEnd == nullptr) return 1;
  zelvane::platform::setFrontEnd(frontEnd);
  zelvane::runMainLoop();
}
