#include "frontends/terminal/picture_probe.h"

#include <algorithm>
#include <chrono>

#include "frontends/terminal/terminal_io.h"

namespace zelvane::platform::terminal {

namespace {

constexpr char kEsc = 0x1B;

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

std::string pictureQuery(Multiplexer multiplexer) {
  const std::string kittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  const std::string attributesQuery = "\x1b[c";
  switch (multiplexer) {
    case Multiplexer::Tmux:
      return tmuxPassthrough(kittyQuery + attributesQuery);
    case Multiplexer::Screen:
      return attributesQuery;
    case Multiplexer::None:
      break;
  }
  return kittyQuery + attributesQuery;
}

void ReplyScanner::feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (finished_) {
      other_.append(bytes.substr(i));
      return;
    }
    step(bytes[i]);
  }
}

void ReplyScanner::keep(char byte) {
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
      handOn();
      step(byte);
      return;
    case State::Attributes: {
      const auto code = static_cast<unsigned char>(byte);
      if (code < 0x20 || code > 0x7E) {
        // Cut short by a key or another sequence: the reply is dropped.
        held_.clear();
        state_ = State::Ground;
        step(byte);
        return;
      }
      keep(byte);
      if (byte >= '0' && byte <= '9') {
        parameter_ = std::min(parameter_ * 10 + (byte - '0'), 100000);
        hasDigits_ = true;
      } else if (byte == ';') {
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
        state_ = State::GraphicsEscape;
        return;
      }
      keep(byte);
      return;
    case State::GraphicsEscape:
      if (byte == '\\') {
        if (!overlong_ && kittySaysOk(std::string_view(held_).substr(2))) kitty_ = true;
        held_.clear();
        state_ = State::Ground;
        return;
      }
      // Another sequence starts: the reply was cut short.
      held_.clear();
      state_ = State::Ground;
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

PictureProtocol probePictures(int inputFd, int outputFd, int timeoutMs, std::string& otherBytes,
                              Multiplexer multiplexer) {
  using Clock = std::chrono::steady_clock;
  ReplyScanner scanner;
  if (writeAll(outputFd, pictureQuery(multiplexer))) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!scanner.finished()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      std::string bytes;
      const ReadResult result = readSome(inputFd, -1, int(left), bytes);
      if (result == ReadResult::Data) scanner.feed(bytes);
      if (result == ReadResult::TimedOut || result == ReadResult::Closed) break;
    }
  }
  scanner.finish();
  otherBytes = scanner.otherBytes();
  return scanner.protocol();
}

}  // namespace zelvane::platform::terminal
