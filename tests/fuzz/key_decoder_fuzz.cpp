// The key decoder: the same bytes give the same keys however they are split across reads.
// The first byte picks the split points; a zero byte after it stands for a pause.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "frontends/terminal/key_decoder.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using zelvane::frontends::terminal::KeyDecoder;
using zelvane::pc::KeyEvent;

bool same(const std::vector<KeyEvent>& a, const std::vector<KeyEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || !(a[i].modifiers == b[i].modifiers) || a[i].text != b[i].text)
      return false;
  return true;
}

// Feeds each stretch between pauses in pieces of at most `piece` bytes (all at once for 0).
std::vector<KeyEvent> decode(std::string_view bytes, std::size_t piece) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  while (!bytes.empty()) {
    const std::size_t pause = bytes.find('\0');
    std::string_view stretch = bytes.substr(0, pause);
    while (!stretch.empty()) {
      const std::size_t length = piece == 0 ? stretch.size() : std::min(piece, stretch.size());
      decoder.feed(stretch.substr(0, length), events);
      stretch.remove_prefix(length);
    }
    decoder.timeOut(events);
    if (pause == std::string_view::npos) break;
    bytes.remove_prefix(pause + 1);
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<KeyEvent> whole = decode(bytes, 0);
  if (!same(decode(bytes, 1), whole) || !same(decode(bytes, piece), whole)) std::abort();
  return 0;
}
