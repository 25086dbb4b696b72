/*
 * Plays scripted bursts into the display's key queue and turns exit and an exhausted script into
 * exceptions.
 */
#include "pc/headless.h"

namespace zelvane::pc {

void HeadlessFrontEnd::typeEach(std::string_view keys) {
  for (char key : keys) type({static_cast<unsigned char>(key)});
}

void HeadlessFrontEnd::waitForKey() {
  ++waits_;
  if (onWait) onWait();
  if (bursts_.empty()) throw KeysExhausted{};
  for (int key : bursts_.front()) display().keys.push_back(std::uint8_t(key));
  bursts_.pop_front();
  // An empty burst delivers nothing, so the next is tried as another wait.
  if (display().keys.empty()) waitForKey();
}

void HeadlessFrontEnd::exitProcess(int status) {
  throw ProgramExit{status};
}

}  // namespace zelvane::pc
