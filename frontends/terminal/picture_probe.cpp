#include "frontends/terminal/picture_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "frontends/terminal/terminal_io.h"

extern char** environ;

namespace zelvane::frontends::terminal {

namespace {

constexpr char kEsc = 0x1B;
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kAttributesQuery = "\x1b[c";
// Where the cursor is, and what kind of terminal this is: neither is a string that a
// multiplexer would take for a title.
constexpr std::string_view kCursorQuery = "\x1b[6n";
constexpr std::string_view kKindQuery = "\x1b[>c";
constexpr int kTmuxKind = 84;    // 'T'
constexpr int kScreenKind = 83;  // 'S'
// tmux inside tmux inside tmux is as deep as anyone goes.
constexpr int kMostTmuxLevels = 4;

// "Gi=31;OK": the query's image id, and no error.
bool kittySaysOk(std::string_view body) {
  if (body.empty() || body[0] != 'G') return false;
  const std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return false;
  const std::string_view keys = body.substr(1, semicolon - 1);
  return body.substr(semicolon + 1) == "OK" &&
         (keys == "i=31" || keys.starts_with("i=31,") || keys.find(",i=31") != keys.npos);
}

}  // namespace

std::string pictureQuery(Multiplexer multiplexer, int tmuxLevels) {
  const std::string kittyQuery(kKittyQuery);
  const std::string attributesQuery(kAttributesQuery);
  switch (multiplexer) {
    case Multiplexer::Tmux:
      return tmuxPassthrough(kittyQuery + attributesQuery, tmuxLevels);
    case Multiplexer::Screen:
      return attributesQuery;
    case Multiplexer::None:
      break;
  }
  return kittyQuery + attributesQuery;
}

void ReplyScanner::feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Once the attributes reply is in, the rest of the chunk is passed on unread. A reply coming
    // after it would count as typed bytes, so the queries put the attributes request last.
    if (finished_) {
      other_.append(bytes.substr(i));
      return;
    }
    step(bytes[i]);
  }
}

void ReplyScanner::keep(char byte) {
  // Bytes past the limit are dropped, but step() still acts on them, so the end of an overlong
  // sequence is found all the same.
  if (held_.size() < kMaxReplyBytes) {
    held_ += byte;
  } else {
    overlong_ = true;
  }
}

void ReplyScanner::handOn() {
  other_ += held_;
  held_.clear();
  state_ = State::Ground;
}

void ReplyScanner::step(char byte) {
  switch (state_) {
    case State::Ground:
      if (byte != kEsc) {
        other_ += byte;
        return;
      }
      held_.assign(1, byte);
      overlong_ = false;
      state_ = State::Escape;
      return;
    case State::Escape:
      if (byte == '_' || byte == '[') {
        held_ += byte;
        state_ = byte == '_' ? State::Graphics : State::Csi;
        return;
      }
      handOn();  // a key's escape: the key decoder reads it
      // Back in Ground the byte is looked at afresh: it may itself be an escape that starts a
      // reply, as in ESC ESC [.
      step(byte);
      return;
    case State::Csi:
      if (byte == '?') {
        held_ += byte;
        parameter_ = 0;
        hasDigits_ = false;
        sixelListed_ = false;
        plain_ = true;
        state_ = State::Attributes;
        return;
      }
      if (byte == '>' || (byte >= '0' && byte <= '9')) {
        held_ += byte;
        parameter_ = byte == '>' ? 0 : byte - '0';
        firstParameter_ = -1;
        state_ = byte == '>' ? State::Secondary : State::Numbers;
        return;
      }
      // None of the replies looked for begins like this: for ESC [ A the two held bytes go to
      // other_, and A follows them from Ground.
      handOn();
      step(byte);
      return;
    case State::Secondary:
    case State::Numbers: {
      // "CSI > kind ; version ; 0 c" and "CSI row ; column R"; a key's sequence (CSI 1;5A)
      // goes on to the key decoder whole.
      const auto code = static_cast<unsigned char>(byte);
      if (code < 0x20 || code > 0x7E) {
        handOn();
        step(byte);
        return;
      }
      keep(byte);
      if (byte >= '0' && byte <= '9') {
        // The cap keeps a long run of digits from overflowing int: the largest value before it
        // applies is 1000009.
        parameter_ = std::min(parameter_ * 10 + (byte - '0'), 100000);
        return;
      }
      if (byte == ';') {
        if (firstParameter_ < 0) firstParameter_ = parameter_;
        parameter_ = 0;
        return;
      }
      if (code < 0x40) return;  // some other sequence: handed on at its final byte
      const int first = firstParameter_ < 0 ? parameter_ : firstParameter_;
      // The search starts past "ESC [" or "ESC [ >", and the first byte that is neither digit nor
      // semicolon must be the last one held: "ESC[24;80R" has eight bytes and finds R at index 7.
      const bool plainNumbers =
          held_.find_first_not_of("0123456789;", state_ == State::Secondary ? 3 : 2) ==
          held_.size() - 1;
      if (state_ == State::Secondary && byte == 'c' && plainNumbers) {
        // The first reply wins, and a kind of 0 is stored as 1 because 0 stands for no reply.
        if (kind_ == 0) kind_ = std::max(first, 1);
        held_.clear();
        state_ = State::Ground;
      } else if (state_ == State::Numbers && byte == 'R' && plainNumbers && firstParameter_ >= 0 &&
                 !finished_ && cursorRow_ == 0) {
        cursorRow_ = first;
        held_.clear();
        state_ = State::Ground;
      } else {
        handOn();
      }
      return;
    }
    case State::Attributes: {
      const auto code = static_cast<unsigned char>(byte);
      if (code < 0x20 || code > 0x7E) {
        // Cut short by a key or another sequence: the reply is dropped.
        held_.clear();
        state_ = State::Ground;
        // The byte that broke in is not part of the reply: read again from Ground, a key reaches
        // other_ and an escape opens the next sequence.
        step(byte);
        return;
      }
      keep(byte);
      if (byte >= '0' && byte <= '9') {
        parameter_ = std::min(parameter_ * 10 + (byte - '0'), 100000);
        hasDigits_ = true;
      } else if (byte == ';') {
        // In "CSI ? 62;4;22 c" the second semicolon finds parameter_ at 4; a 4 that comes last has
        // no semicolon after it and is tested at the final byte instead.
        sixelListed_ = sixelListed_ || (hasDigits_ && parameter_ == 4);
        parameter_ = 0;
        hasDigits_ = false;
      } else if (code < 0x40) {
        plain_ = false;  // a sub-parameter or an intermediate: some other reply
      } else {
        if (byte == 'c' && plain_) {
          sixel_ = sixelListed_ || (hasDigits_ && parameter_ == 4);
          finished_ = true;
        }
        held_.clear();
        state_ = State::Ground;
      }
      return;
    }
    case State::Graphics:
      if (byte == kEsc) {
        // The escape is not kept yet: it begins either the terminator, which is no part of the
        // body, or a new sequence.
        state_ = State::GraphicsEscape;
        return;
      }
      keep(byte);
      return;
    case State::GraphicsEscape:
      if (byte == '\\') {
        // The body starts after the held ESC and underscore. One cut at the limit is not judged,
        // as its tail is lost.
        if (!overlong_ && kittySaysOk(std::string_view(held_).substr(2))) kitty_ = true;
        held_.clear();
        state_ = State::Ground;
        return;
      }
      // Another sequence starts: the reply was cut short.
      held_.clear();
      state_ = State::Ground;
      // The escape was swallowed on the way into this state, so it is replayed before the byte to
      // read the new sequence from its start.
      step(kEsc);
      step(byte);
      return;
  }
}

void ReplyScanner::finish() {
  // An unfinished escape goes on to the key decoder, which reads the rest of it when it
  // comes; a reply longer than is kept is still long enough for it to skip the rest.
  if (state_ == State::GraphicsEscape) held_ += kEsc;
  handOn();
}

PictureProtocol ReplyScanner::protocol() const {
  if (kitty_) return PictureProtocol::Kitty;
  if (sixel_) return PictureProtocol::Sixel;
  return PictureProtocol::None;
}

namespace {

using Clock = std::chrono::steady_clock;

// Sends query and feeds scanner until the device attributes reply or the deadline; the time
// the reply took, -1 when none came.
int ask(int inputFd, int outputFd, std::string_view query, int timeoutMs, ReplyScanner& scanner) {
  const auto start = Clock::now();
  if (!writeAll(outputFd, query)) return -1;
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  while (!scanner.finished()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The deadline covers the whole round, so keys that keep arriving can't stretch the wait.
    if (left <= 0) return -1;
    std::string bytes;
    const ReadResult result = readSome(inputFd, -1, int(left), bytes);
    if (result == ReadResult::Data) scanner.feed(bytes);
    if (result == ReadResult::TimedOut || result == ReadResult::Closed) return -1;
  }
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

ProbeResult probeTerminal(int inputFd, int outputFd, const ProbeSettings& settings) {
  ProbeResult result;
  ReplyScanner first;
  // A terminal the program talks to directly is asked everything at once.
  const std::string firstQuery = std::string(kCursorQuery) +
                                 std::string(settings.mayBeMultiplexed ? kKindQuery : kKittyQuery) +
                                 std::string(kAttributesQuery);
  result.roundTripMs = ask(inputFd, outputFd, firstQuery, settings.timeoutMs, first);
  first.finish();
  result.cursorRow = first.cursorRow();
  result.otherBytes = first.otherBytes();
  if (!settings.mayBeMultiplexed) {
    result.protocol = first.protocol();
    return result;
  }
  if (first.terminalKind() == kScreenKind) {
    // screen shows no pictures and passes none on.
    result.multiplexer = Multiplexer::Screen;
    return result;
  }
  if (first.terminalKind() == kTmuxKind) {
    result.multiplexer = Multiplexer::Tmux;
    const std::optional<bool> passes =
        settings.tmuxPassesStrings ? settings.tmuxPassesStrings() : std::nullopt;
    if (passes == false) {
      result.passthroughRefused = true;
      return result;
    }
  } else if (!first.finished()) {
    return result;  // nothing answered: nothing will
  }
  if (result.multiplexer == Multiplexer::Tmux) {
    // tmux inside tmux hands a string on one level only: what stands outside the levels
    // found so far, asked through all of them, says whether one more is there. Where an
    // outer level passes nothing on, no answer comes, and the pictures would not pass either.
    // The terminal outside may be far (tmux over SSH): the whole wait.
    result.tmuxLevels = 1;
    for (;;) {
      ReplyScanner outside;
      const std::string query = std::string(kKindQuery) + std::string(kAttributesQuery);
      ask(inputFd, outputFd, tmuxPassthrough(query, result.tmuxLevels), settings.timeoutMs,
          outside);
      outside.finish();
      result.otherBytes += outside.otherBytes();
      if (!outside.finished()) {
        result.outerTmuxRefused = result.tmuxLevels > 1;
        return result;
      }
      if (outside.terminalKind() != kTmuxKind || result.tmuxLevels == kMostTmuxLevels) break;
      ++result.tmuxLevels;
    }
  }
  ReplyScanner second;
  ask(inputFd, outputFd, pictureQuery(result.multiplexer, std::max(result.tmuxLevels, 1)),
      settings.timeoutMs, second);
  second.finish();
  result.protocol = second.protocol();
  result.otherBytes += second.otherBytes();
  return result;
}

std::optional<bool> askTmuxWhetherItPassesStrings() {
  // Without TMUX the command would ask whatever server runs here, not the one answering.
  const char* server = std::getenv("TMUX");
  if (server == nullptr || *server == '\0') return std::nullopt;
  const char* pane = std::getenv("TMUX_PANE");
  int out[2];
  // Close-on-exec keeps both pipe ends out of tmux except for the copy made on its standard
  // output. With the parent's write end closed too, reading meets the end once tmux exits.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string target = pane != nullptr && *pane != '\0' ? pane : "";
  // -A takes in inherited values, -p looks at the pane's options and -v prints the value alone.
  std::vector<char*> arguments{const_cast<char*>("tmux"), const_cast<char*>("show-options"),
                               const_cast<char*>("-Apv")};
  if (!target.empty()) {
    arguments.push_back(const_cast<char*>("-t"));
    arguments.push_back(target.data());
  }
  arguments.push_back(const_cast<char*>("allow-passthrough"));
  arguments.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string said;
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (readSome(out[0], -1, int(left), said) != ReadResult::Data) break;
    if (said.size() > 64) break;
  }
  ::close(out[0]);
  int status = 0;
  pid_t ended = 0;
  // A result of 0 means tmux still runs; it is checked again after a millisecond until the
  // deadline that reading the output shares.
  while (((ended = ::waitpid(pid, &status, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) &&
         Clock::now() < deadline)
    ::usleep(1000);
  // Killed and then waited for, so that no zombie is left behind.
  if (ended != pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  if (said == "off") return false;
  if (said == "on" || said == "all") return true;
  return std::nullopt;
}

}  // namespace zelvane::frontends::terminal
