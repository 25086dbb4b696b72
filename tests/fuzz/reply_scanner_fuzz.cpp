// The probe's reply scanner: whole or in pieces it finds the same, keeps a bounded reply and
// hands on the same bytes.
#include <cstdlib>
#include <string_view>

#include "frontends/terminal/picture_probe.h"
#include "tests/fuzz/fuzz_input.h"

using zelvane::frontends::terminal::ReplyScanner;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReplyScanner whole;
  whole.feed(bytes);
  whole.finish();
  ReplyScanner pieces;
  for (char byte : bytes) pieces.feed(std::string_view(&byte, 1));
  pieces.finish();
  if (whole.protocol() != pieces.protocol() || whole.finished() != pieces.finished() ||
      whole.otherBytes() != pieces.otherBytes() || whole.otherBytes().size() > size ||
      whole.terminalKind() != pieces.terminalKind() || whole.cursorRow() != pieces.cursorRow())
    std::abort();
  return 0;
}
