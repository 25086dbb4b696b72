/*
 * Builds the table of options for zelvane-render, in which each option carries a handler that
 * stores its value in the caller's options. The letters take a longer way: the operand handler
 * puts them aside in a shared string, and the finish handler checks them and fills the three
 * slots. The handlers hold references into options, so it must outlive the returned CommandLine.
 */
#include "tools/render/render_options.h"

#include <memory>

#include "pc/adapter_names.h"

namespace zelvane::tools::render {

using base::failure;
using base::Status;

tools::CommandLine renderCommandLine(RenderOptions& options) {
  // Shared by the operand and finish handlers, which live on in the returned line after this
  // function ends. The optional tells a missing argument from an empty one.
  auto letters = std::make_shared<std::optional<std::string>>();

  tools::CommandLine line;
  line.program = "zelvane-render";
  line.usage = kUsage;
  line.about =
      "Writes the picture Zelvane shows at its done prompt for LETTERS (one to three, each a\n"
      "letter of either case or a space) as an indexed-colour PNG.";
  line.options = {
      {{"--adapter"},
       "NAME",
       "what autodetection finds (default vga), one of:\n" + pc::adapterNameList(),
       [&options](std::string_view, std::string_view value) -> Status {
         const auto adapter = pc::adapterNamed(value);
         if (!adapter)
           return failure("unknown adapter '" + std::string(value) + "' (" + pc::adapterNameList() +
                          ")");
         options.adapter = *adapter;
         return {};
       }},
      {{"--seed"},
       "N",
       "the clock's value, 0 to 65535 (default: the real clock)",
       tools::takeWholeNumber("--seed", 0, 65535,
                              [&options](long n) { options.seed = std::uint16_t(n); })},
      {{"--glyphs"},
       "FILE",
       "the glyph file (default zlvv1.dat in the current directory, else\n"
       "the one that came with Zelvane)",
       tools::takeFileName(options.glyphFile)},
      {{"--scale"},
       "N",
       "enlarge each pixel N x N, 1 (default) to 8",
       tools::takeWholeNumber("--scale", 1, 8, [&options](long n) { options.scale = int(n); })},
      {{"--clean"}, "", "leave out the done prompt", tools::takeFlag(options.clean)},
      {{"--cross-eyed"},
       "",
       "hide the letters for crossed eyes: they stand in front when\n"
       "each eye looks at the strip beyond the other's",
       tools::takeFlag(options.crossEyed)},
      {{"--dpi"},
       "N",
       "the density to print at, N pixels an inch across; the PNG\n"
       "always gives its pixels the shape they had on the monitor",
       tools::takeWholeNumber("--dpi", 1, 100000, [&options](long n) { options.dpi = int(n); })},
      {{"-o", "--output"},
       "FILE",
       "the PNG to write, replaced if it exists (default\n"
       "stereogram.png, or stereogram-2.png and on where that exists)",
       tools::takePngName(options.output)},
  };
  line.operand = [letters](std::string_view operand) -> Status {
    if (*letters) return failure("only one LETTERS argument may be given");
    *letters = std::string(operand);
    return {};
  };
  line.finish = [letters, &options]() -> Status {
    if (!*letters) return failure("no LETTERS given");
    const std::string& given = **letters;
    // Bytes are counted here: é in UTF-8 is two, and the loop below then refuses it.
    if (given.empty() || given.size() > 3)
      return failure("LETTERS is one to three characters, not " + std::to_string(given.size()));
    // Slots past the end of the argument keep the space they began with: "ab" gives "AB ".
    for (std::size_t slot = 0; slot < given.size(); ++slot) {
      char c = given[slot];
      // Small letters are raised before the range test, so that one test serves both cases.
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      if (c != ' ' && (c < 'A' || c > 'Z'))
        return failure("LETTERS may hold only letters A to Z (either case) and spaces");
      options.letters[slot] = c;
    }
    return {};
  };
  return line;
}

}  // namespace zelvane::tools::render
