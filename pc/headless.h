#pragma once
// A front end without a device, for tests and tools: keys come from a script, the adapter is
// chosen, and the program's exit and the end of the script come back as exceptions.
#include <cstddef>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "pc/front_end.h"

namespace zelvane::pc {

// Thrown by exit(): the process would have ended with this status.
struct ProgramExit {
  int status;
};
// Thrown when the program waits for a key and the script has none left.
struct KeysExhausted {};

class HeadlessFrontEnd : public pc::FrontEnd {
 public:
  explicit HeadlessFrontEnd(Adapter adapter = Adapter::VGA) : adapter_(adapter) {}

  void setAdapter(Adapter adapter) { adapter_ = adapter; }
  // One burst of typing: its keys reach the queue together, the next time the program waits
  // for a key with none queued. Keys after the first of a burst are thus typed "while busy".
  void type(std::vector<int> burst) { bursts_.push_back(std::move(burst)); }
  // One burst per key.
  void typeEach(std::string_view keys);
  std::size_t burstsLeft() const { return bursts_.size(); }
  int waits() const { return waits_; }
  // Called each time the program waits for a key, before keys are delivered: the moment a
  // person would look at the screen.
  std::function<void()> onWait;

  Adapter probeAdapter() override { return adapter_; }
  void waitForKey() override;
  void pollKeys() override {}
  void bell() override {}
  [[noreturn]] void exitProcess(int status) override;

 private:
  Adapter adapter_;
  std::deque<std::vector<int>> bursts_;
  int waits_ = 0;
};

}  // namespace zelvane::pc
