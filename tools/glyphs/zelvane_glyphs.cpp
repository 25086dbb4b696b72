// Makes the stereogram glyph file from an outline font.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"
#include "tools/common/arguments.h"
#include "tools/glyphs/glyph_maker.h"

namespace {

constexpr const char* kUsage = "usage: zelvane-glyphs [--font FILE] OUT";

int usageError(const std::string& message) {
  std::fprintf(stderr, "zelvane-glyphs: %s\n%s\n", message.c_str(), kUsage);
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "zelvane-glyphs: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath = zelvane::tools::kDefaultFontPath;
  std::string outPath;
  bool haveOut = false;
  bool optionsEnded = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "--help" || arg == "-h") {
        std::printf(
            "%s\n"
            "Writes the 26 capitals A-Z of FILE as a stereogram glyph file OUT.\n"
            "  --font FILE  outline font to use (default %s)\n"
            "  -h, --help   show this and stop\n"
            "  --version    show the version and stop\n",
            kUsage, zelvane::tools::kDefaultFontPath);
        return 0;
      } else if (arg == "--version") {
        std::printf("zelvane-glyphs %s\n", zelvane::tools::kVersion);
        return 0;
      } else if (arg == "--font") {
        if (i + 1 >= argc) return usageError("--font needs a file name");
        fontPath = argv[++i];
      } else if (arg.starts_with("--font=")) {
        fontPath = arg.substr(7);
      } else {
        return usageError("unknown option '" + std::string(arg) + "'");
      }
      continue;
    }
    if (haveOut) return usageError("only one output file may be given");
    outPath = arg;
    haveOut = true;
  }
  if (!haveOut) return usageError("no output file given");
  if (outPath.empty()) return usageError("the output file name is empty");

  // Writing the glyph file over the font it is made from would lose the font.
  std::vector<zelvane::platform::FileIdentity> inputs;
  if (const auto font = zelvane::platform::identityOf(fontPath)) inputs.push_back(*font);
  if (const auto notInput = zelvane::platform::checkNotAnInput(outPath, inputs); !notInput)
    return failure(notInput.error());

  std::vector<std::uint8_t> bytes;
  if (const auto made = zelvane::tools::renderGlyphFile(fontPath, bytes); !made)
    return failure(made.error());
  if (const auto written = zelvane::platform::writeFileAtomically(outPath, bytes, inputs); !written)
    return failure(written.error());
  return 0;
}
