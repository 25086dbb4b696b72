#pragma once
// Asking the terminal at start which picture protocol it speaks.
#include <cstddef>
#include <string>
#include <string_view>

#include "frontends/terminal/passthrough.h"

namespace zelvane::platform::terminal {

enum class PictureProtocol { None, Kitty, Sixel };

// A kitty graphics query, then a primary device attributes request, which every terminal
// answers and which so marks the end of the replies. Inside tmux both go through to the
// terminal outside (tmux's own attributes would speak for tmux, which shows no pictures);
// where tmux passes nothing on, no reply comes. Screen takes an APC string for its status
// line: it is asked for the attributes only.
std::string pictureQuery(Multiplexer multiplexer = Multiplexer::None);

// Picks the replies to pictureQuery() out of what the terminal sends, keeping the other
// bytes (keys typed meanwhile) in order. A byte at a time, keeping at most kMaxReplyBytes of a
// reply, however long the terminal makes it.
class ReplyScanner {
 public:
  static constexpr std::size_t kMaxReplyBytes = 1024;

  void feed(std::string_view bytes);
  // The device attributes reply has come: nothing more to wait for.
  bool finished() const { return finished_; }
  // No more bytes will be fed: an unfinished escape is handed on with the other bytes.
  void finish();
  PictureProtocol protocol() const;
  const std::string& otherBytes() const { return other_; }

 private:
  enum class State { Ground, Escape, Csi, Attributes, Graphics, GraphicsEscape };
  void step(char byte);
  void keep(char byte);
  void handOn();

  State state_ = State::Ground;
  std::string held_;  // the escape being read, up to kMaxReplyBytes
  bool overlong_ = false;
  // The device attributes so far: the number being read, and whether 4 (sixel) was listed.
  int parameter_ = 0;
  bool hasDigits_ = false;
  bool sixelListed_ = false;
  bool plain_ = true;  // only numbers and ';', as the reply to "CSI c" has
  std::string other_;
  bool finished_ = false;
  bool kitty_ = false;
  bool sixel_ = false;
};

// Sends the query and reads until the device attributes reply or timeoutMs. Bytes that are
// no reply go to otherBytes.
PictureProtocol probePictures(int inputFd, int outputFd, int timeoutMs, std::string& otherBytes,
                              Multiplexer multiplexer = Multiplexer::None);

}  // namespace zelvane::platform::terminal
