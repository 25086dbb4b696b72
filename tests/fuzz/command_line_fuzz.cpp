// The tools' command lines: any arguments (the input split at zero bytes) give a run, help,
// the version or one line of error, never a crash.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tools/make/make_options.h"
#include "tools/render/render_options.h"
#include "tools/reveal/reveal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> arguments;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && arguments.size() < 64) {
    const std::size_t end = rest.find('\0');
    arguments.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  using zelvane::tools::Outcome;
  zelvane::tools::render::RenderOptions render;
  const auto rendered = zelvane::tools::parseCommandLine(
      zelvane::tools::render::renderCommandLine(render), arguments);
  if (rendered.outcome == Outcome::Error &&
      (rendered.error.empty() || rendered.error.find('\n') != std::string::npos))
    std::abort();
  zelvane::tools::reveal::RevealOptions reveal;
  const auto revealed = zelvane::tools::parseCommandLine(
      zelvane::tools::reveal::revealCommandLine(reveal), arguments);
  if (revealed.outcome == Outcome::Error &&
      (revealed.error.empty() || revealed.error.find('\n') != std::string::npos))
    std::abort();
  zelvane::tools::make::MakeOptions make;
  const auto made =
      zelvane::tools::parseCommandLine(zelvane::tools::make::makeCommandLine(make), arguments);
  if (made.outcome == Outcome::Error &&
      (made.error.empty() || made.error.find('\n') != std::string::npos))
    std::abort();
  // A run has its output and exactly one source: depth maps, text or a model.
  const int sources =
      int(!make.depthFiles.empty()) + int(make.text.has_value()) + int(!make.model.empty());
  if (made.outcome == Outcome::Run && (make.output.empty() || sources != 1)) std::abort();
  return 0;
}
