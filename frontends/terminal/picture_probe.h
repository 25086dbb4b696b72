#pragma once
// Asking the terminal at start which picture protocol it speaks.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/terminal/passthrough.h"

namespace zelvane::frontends::terminal {

enum class PictureProtocol { None, Kitty, Sixel };

// A kitty graphics query, then a primary device attributes request, which every terminal
// answers and which so marks the end of the replies. Inside tmux both go through to the
// terminal outside (tmux's own attributes would speak for tmux, which shows no pictures);
// where tmux passes nothing on, no reply comes. Screen takes an APC string for its status
// line: it is asked for the attributes only.
// tmuxLevels: tmux inside tmux, the query wrapped for each.
std::string pictureQuery(Multiplexer multiplexer = Multiplexer::None, int tmuxLevels = 1);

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
  // The first parameter of the secondary device attributes reply (tmux 84, screen 83),
  // and the row of the cursor position report; 0 when none came.
  int terminalKind() const { return kind_; }
  int cursorRow() const { return cursorRow_; }

 private:
  enum class State {
    Ground,
    Escape,
    Csi,
    Attributes,
    Secondary,
    Numbers,
    Graphics,
    GraphicsEscape
  };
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
  int firstParameter_ = -1;  // of the secondary attributes, and the row of a position report
  int kind_ = 0;
  int cursorRow_ = 0;
};

struct ProbeSettings {
  // Every terminal answers the device attributes request, a slow link late: the longest wait.
  int timeoutMs = 3000;
  // The environment (TMUX, STY, TERM) tells of a multiplexer, which may or may not be the
  // terminal the program talks to (a terminal started from a tmux shell inherits TMUX): the
  // terminal's own secondary attributes decide, before anything a multiplexer would read as
  // a title or a status line is sent.
  bool mayBeMultiplexed = false;
  // Inside tmux: whether it passes strings on to the terminal outside (allow-passthrough);
  // nullopt or unset when it cannot say, and then the outside's answer is waited for.
  std::function<std::optional<bool>()> tmuxPassesStrings;
};

struct ProbeResult {
  PictureProtocol protocol = PictureProtocol::None;
  Multiplexer multiplexer = Multiplexer::None;  // what answered as one
  bool passthroughRefused = false;              // tmux said it passes nothing on
  // tmux inside tmux: the levels found (1 for tmux alone), each asked through the ones within
  // it; and whether an outer one passed nothing on.
  int tmuxLevels = 0;
  bool outerTmuxRefused = false;
  int roundTripMs = -1;    // query to answer; -1 when none came
  int cursorRow = 0;       // where the cursor stood; 0 when not said
  std::string otherBytes;  // keys typed meanwhile
};

// Asks the terminal where its cursor is, what it is and which picture protocol it speaks,
// through tmux to the terminal outside where tmux passes strings on.
ProbeResult probeTerminal(int inputFd, int outputFd, const ProbeSettings& settings);

// Asks tmux (its command, for the pane in TMUX_PANE) whether the pane passes strings on;
// nullopt when it cannot say within a second.
std::optional<bool> askTmuxWhetherItPassesStrings();

}  // namespace zelvane::frontends::terminal
