#pragma once
// The device side of the display model: what the services call when the program waits, rings
// or ends.
#include <functional>
#include <string>

#include "pc/display.h"

namespace zelvane::pc {

// A front end shows the display model and feeds its keyboard. The services call it only at
// the points below; drawing in between goes to memory.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // What autodetection finds; asked at every initgraph with DETECT.
  virtual Adapter probeAdapter() = 0;
  // Shows the model and blocks until at least one key is in display().keys.
  virtual void waitForKey() = 0;
  // Moves keys already typed into display().keys without waiting.
  virtual void pollKeys() = 0;
  virtual void bell() = 0;
  // The graphics mode was opened or closed.
  virtual void graphicsChanged() {}
  // Shows the final screen and ends the process with this status.
  [[noreturn]] virtual void exitProcess(int status) = 0;
};

// The front end in use; the services refuse to run without one.
void setFrontEnd(FrontEnd* frontEnd);
FrontEnd& frontEnd();

// Words a front end may add to its own title (a window's), such as a viewing choice the host
// was given; never drawn on the PC's screen. Empty: none.
void setTitleNote(std::string note);
const std::string& titleNote();

// The letters of the picture on screen, for a front end that names the picture (a file name, a
// caption). The host, which knows the program's records, says where they come from; until it
// does they are empty.
void setPictureLetters(std::function<std::string()> letters);
std::string pictureLetters();
// Whether the host hides the letters for crossed eyes, for a front end that writes down what
// remakes the picture. False until the host says.
void setPictureCrossEyed(bool crossEyed);
bool pictureCrossEyed();

}  // namespace zelvane::pc
