#pragma once
// What the host of the program (the zelvane binary, a tool, a test) sets up before the
// program runs: the front end that shows the display model, the clock, the random source,
// and a trace of the glyph file's reads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace zelvane::platform {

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

// Back to the state of a machine just switched on: text screen blank in light grey on black,
// no keys, graphics closed, nothing registered, the generator seeded with 1.
void resetDisplay();

// Replaces the clock behind time(); null restores the system clock.
void setClock(std::function<std::int32_t()> clock);
// Replaces the generator behind rand() with a source of values 0 to 32767; null restores the
// built-in generator.
void setRandomSource(std::function<int()> source);
// The value srand() was last given: the seed of the picture drawn since.
unsigned lastSeed();

struct FileEvent {
  enum class Kind { Open, OpenFailed, Seek, Read, Close };
  Kind kind;
  long offset = 0;        // Seek: the position asked for
  std::size_t bytes = 0;  // Read: the bytes copied
  bool operator==(const FileEvent&) const = default;
};
// Makes fopen(name) open path instead, as a drive mapping would; an empty path removes it.
// For hosts that keep the program's files elsewhere than the current directory.
void redirectFile(const std::string& name, const std::string& path);
// Makes fopen(name) open path wherever the current directory holds nothing of that name, so a
// copy there still wins; decided at each open. An empty path removes it. A redirect comes first.
void fallBackToFile(const std::string& name, const std::string& path);

// While on, every glyph-file operation is appended to fileTrace().
void traceFiles(bool on);
std::vector<FileEvent>& fileTrace();

}  // namespace zelvane::platform
