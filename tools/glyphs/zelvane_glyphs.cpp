// Makes the stereogram glyph file from an outline font.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/tool_main.h"
#include "tools/glyphs/glyph_maker.h"

namespace {

constexpr const char* kUsage = "usage: zelvane-glyphs [--font FILE] OUT";

constexpr const char* kName = "zelvane-glyphs";

// The result is meant to be returned straight from run, so each failing step prints its message
// and ends with status 1 in one statement.
int failure(const std::string& message) {
  zelvane::tools::printError(kName, message);
  return 1;
}

int run(int argc, char** argv) {
  std::string fontPath = zelvane::tools::kDefaultFontPath;
  std::optional<std::string> outPath;
  zelvane::tools::CommandLine line;
  line.program = kName;
  line.usage = kUsage;
  line.about = "Writes the 26 capitals A-Z of FILE as a stereogram glyph file OUT.";
  line.options = {
      {{"--font"},
       "FILE",
       std::string("outline font to use (default ") + zelvane::tools::kDefaultFontPath + ")",
       [&fontPath](std::string_view, std::string_view value) -> zelvane::base::Status {
         fontPath = value;
         return {};
       }},
  };
  // Only a second operand is refused here. An empty one is stored like any other and left for
  // finish, which tells "not given" (no value) from "given but empty".
  line.operand = [&outPath](std::string_view operand) -> zelvane::base::Status {
    if (outPath) return zelvane::base::failure("only one output file may be given");
    outPath = operand;
    return {};
  };
  line.finish = [&outPath]() -> zelvane::base::Status {
    if (!outPath) return zelvane::base::failure("no output file given");
    if (outPath->empty()) return zelvane::base::failure("the output file name is empty");
    return {};
  };
  // A value here is a finished run's exit status. Without one, the work goes on, and the later
  // uses of *outPath rely on finish having refused a command line that named no output.
  if (const auto done = zelvane::tools::runCommandLine(line, argc, argv)) return *done;

  // Writing the glyph file over the font it is made from would lose the font.
  std::vector<zelvane::files::FileIdentity> inputs;
  // A font with no identity to be had just leaves the list empty. The run goes on, and
  // renderGlyphFile is the one to report a font it cannot use.
  if (const auto font = zelvane::files::identityOf(fontPath)) inputs.push_back(*font);
  if (const auto notInput = zelvane::files::checkNotAnInput(*outPath, inputs); !notInput)
    return failure(notInput.error());

  std::vector<std::uint8_t> bytes;
  // All the records are made in memory before OUT is written, so a font that fails to render
  // leaves an existing OUT as it was.
  if (const auto made = zelvane::tools::renderGlyphFile(fontPath, bytes); !made)
    return failure(made.error());
  if (const auto written = zelvane::files::writeFileAtomically(*outPath, bytes, inputs); !written)
    return failure(written.error());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zelvane::tools::runMain(kName, run, argc, argv);
}
