/*
 * Asks the terminal which picture protocol it speaks and sorts its answers from bytes typed
 * meanwhile. probePictures writes one query, then feeds what it reads to a ReplyScanner until the
 * device attributes reply arrives, time runs out or input closes. The scanner strips the replies
 * and keeps the rest in order. finish must run before those bytes are taken, since it releases an
 * escape received only in part.
 */
#include "platform/terminal/picture_probe.h"

#include <chrono>

#include "platform/terminal/terminal_io.h"

namespace zelvane::platform::terminal {

namespace {

constexpr char kEsc = 0x1B;
constexpr std::size_t kMaxReplyBytes = 1024;

// "Gi=31;OK": the query's image id, and no error.
bool kittySaysOk(std::string_view body) {
  if (body.empty() || body[0] != 'G') return false;
  const std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return false;
  const std::string_view keys = body.substr(1, semicolon - 1);
  return body.substr(semicolon + 1) == "OK" &&
         (keys == "i=31" || keys.starts_with("i=31,") || keys.find(",i=31") != keys.npos);
}

bool hasParameter(std::string_view parameters, int wanted) {
  int value = 0;
  bool any = false;
  // One step past the end closes the last parameter too: in "62;4" the 4 is compared only when i
  // reaches 4.
  for (std::size_t i = 0; i <= parameters.size(); ++i) {
    if (i == parameters.size() || parameters[i] == ';') {
      if (any && value == wanted) return true;
      value = 0;
      any = false;
    } else if (parameters[i] >= '0' && parameters[i] <= '9') {
      value = value * 10 + (parameters[i] - '0');
      any = true;
    }
  }
  return false;
}

}  // namespace

// The kitty query goes first and the device attributes request second, so the reply to the second
// marks the end: a terminal that ignores the first still answers the other.
std::string pictureQuery() {
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
}

void ReplyScanner::feed(std::string_view bytes) {
  if (finished_) {
    other_.append(bytes);
    return;
  }
  held_.append(bytes);
  std::size_t i = 0;
  while (i < held_.size() && !finished_) {
    if (held_[i] != kEsc) {
      other_ += held_[i++];
      continue;
    }
    if (i + 1 == held_.size()) break;  // what this ESC starts is still to come
    const char kind = held_[i + 1];
    // Without the byte after "[" a reply's "?" cannot be told from a key such as ESC [ A, and
    // held_[i + 2] below would not exist yet.
    if (kind == '[' && i + 2 == held_.size()) break;
    if (kind == '_') {
      const std::size_t end = held_.find("\x1b\\", i + 2);
      if (end == std::string::npos) {
        // Caps what an unended reply can hold; the partial reply is dropped, not passed on as
        // typed.
        if (held_.size() - i > kMaxReplyBytes) held_.erase(i);
        break;
      }
      if (kittySaysOk(std::string_view(held_).substr(i + 2, end - i - 2))) kitty_ = true;
      i = end + 2;
    } else if (kind == '[' && held_[i + 2] == '?') {
      std::size_t k = i + 3;
      while (k < held_.size() && ((held_[k] >= '0' && held_[k] <= '9') || held_[k] == ';')) ++k;
      if (k == held_.size()) {
        if (held_.size() - i > kMaxReplyBytes) held_.erase(i);
        break;
      }
      if (held_[k] == 'c') {
        sixel_ = hasParameter(std::string_view(held_).substr(i + 3, k - i - 3), 4);
        finished_ = true;
      }
      i = k + 1;
    } else {
      other_ += held_[i++];  // a key's escape: the key decoder reads it
    }
  }
  // Unless finished, what stays is an escape cut off midway, scanned again from its ESC when more
  // bytes come.
  held_.erase(0, i);
  if (finished_) {
    other_ += held_;
    held_.clear();
  }
}

void ReplyScanner::finish() {
  other_ += held_;
  held_.clear();
}

PictureProtocol ReplyScanner::protocol() const {
  if (kitty_) return PictureProtocol::Kitty;
  if (sixel_) return PictureProtocol::Sixel;
  return PictureProtocol::None;
}

PictureProtocol probePictures(int inputFd, int outputFd, int timeoutMs, std::string& otherBytes) {
  using Clock = std::chrono::steady_clock;
  ReplyScanner scanner;
  if (writeAll(outputFd, pictureQuery())) {
    // One deadline spans all the reads, so input that trickles in cannot extend the wait.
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
