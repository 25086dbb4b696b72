// Any bytes as zelvane-make's --text: refused at the command line with one line of reason, or
// drawn into a small depth map whose rows all read, or refused there with one line.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "maker/text_depth.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/make/make_options.h"

namespace {

void checkFailure(const std::string& error) {
  if (error.empty() || error.find('\n') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Past this a text costs the fuzzer its time, not its search.
  if (size > 512) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> arguments = {"--text", text, "-o", "out.png"};
  zelvane::tools::make::MakeOptions options;
  const auto parsed =
      zelvane::tools::parseCommandLine(zelvane::tools::make::makeCommandLine(options), arguments);
  if (parsed.outcome == zelvane::tools::Outcome::Error) {
    checkFailure(parsed.error);
    return 0;
  }
  if (parsed.outcome != zelvane::tools::Outcome::Run || !options.text) std::abort();
  zelvane::maker::TextPlace place;
  place.width = 96;
  place.height = 40;
  place.farSeparation = 24;
  const auto depth = zelvane::maker::textDepth(*options.text, zelvane::maker::kDefaultFont, place);
  if (!depth) {
    checkFailure(depth.error());
    return 0;
  }
  zelvane::maker::DepthRows& rows = **depth;
  if (rows.width() != 96 || rows.height() != 40) std::abort();
  std::vector<std::uint16_t> row(96);
  for (int y = 0; y < 40; ++y)
    if (!rows.readRow(row)) std::abort();
  return 0;
}
