// zelvane: the program in a window, or in the terminal it was started from.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "frontends/frontends.h"
#include "pc/host.h"
#include "program/main_loop.h"
#include "program/records.h"
#ifndef __EMSCRIPTEN__
#include "tools/command_line/command_line.h"
#endif

namespace {

// Filled while the arguments are parsed and read by main afterwards; the defaults stand for a run
// without options.
struct Choices {
  std::optional<std::string> frontEnd;
  bool crossEyed = false;
  // Options that are not ours, a typo most likely: named, then ignored as every argument always
  // was, so the program still starts.
  std::vector<std::string> unknown;
};

#ifndef __EMSCRIPTEN__
namespace tools = zelvane::tools;

// The handlers keep a reference to choices and write into it during parsing, so choices must
// outlive the returned table.
tools::CommandLine commandLine(Choices& choices) {
  tools::CommandLine line;
  line.program = "zelvane";
  line.usage = "usage: zelvane [--frontend NAME] [--cross-eyed]";
  line.about =
      "Hides up to three letters in a random-dot stereogram, in a window or in the terminal.";
  line.options = {
      {{"--frontend"},
       "NAME",
       "run on that front end: " + zelvane::frontends::frontEndNames() +
           " (default: the first of\nthese that opens here)",
       [&choices](std::string_view, std::string_view value) -> zelvane::base::Status {
         choices.frontEnd = std::string(value);
         return {};
       }},
      {{"--cross-eyed"},
       "",
       "hide the letters for crossed eyes: they stand in front when\neach eye looks at the "
       "strip beyond the other's",
       tools::takeFlag(choices.crossEyed)},
  };
  // Accepts whatever operand comes and drops it, so a stray word does not stop the program from
  // starting.
  line.operand = [](std::string_view) -> zelvane::base::Status { return {}; };
  // Copies the argument into choices instead of refusing it; readArguments prints the names once
  // parsing is over.
  line.unknownOption = [&choices](std::string_view argument) {
    choices.unknown.emplace_back(argument);
  };
  line.epilogue =
      "Other arguments are ignored, an unknown option with a line on standard error.\n"
      "It ends with status 1 on every way out, ESC included.\n"
      "\n"
      "Keys:\n"
      "  ESC               in the letter dialog: ends Zelvane, on every front end\n"
      "  Ctrl+C            no way out: the PC's key code 3, as the program took it\n"
      "  Scroll Lock       in the window: what the picture hides, and again the picture\n"
      "  Print Screen      in the window: the screen as a PNG in the current folder;\n"
      "                    Ctrl+F5 where the desktop keeps Print Screen for itself\n"
      "  Alt+Enter         in the window: full screen on and off\n"
      "\n"
      "In a terminal it needs 80 x 24 characters; pictures show where the terminal\n"
      "speaks sixel or the kitty graphics protocol and has 640 x 480 pixels for them.\n"
      "\n"
      "Environment:\n"
      "  ZELVANE_FRONTEND  the front end when --frontend is not given\n"
      "\n"
      "Files:\n"
      "  zlvv1.dat         the letters, read from the current folder; where it has none,\n"
      "                    the copy beside the program or in ../share/zelvane/ from it";
  return line;
}

// The help, the version or a refusal (its status), or nothing when the program is to run.
std::optional<int> readArguments(int argc, char** argv, Choices& choices) {
  const tools::CommandLine line = commandLine(choices);
  // The views point into argv and skip the program's name; with argc 1 the list is empty.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  switch (const tools::Parsed parsed = tools::parseCommandLine(line, arguments); parsed.outcome) {
    case tools::Outcome::Help:
      std::fputs(tools::helpText(line).c_str(), stdout);
      return 0;
    case tools::Outcome::Version:
      std::printf("zelvane %s\n", tools::kVersion);
      return 0;
    case tools::Outcome::Error:
      // usage was set from a string literal, so data() ends in the null that %s needs.
      std::fprintf(stderr, "zelvane: %s\n%s\n", parsed.error.c_str(), line.usage.data());
      return 2;
    // Leaves the switch, the one case that does not return. The lines about unknown options
    // therefore appear only when the program goes on to run, not beside help, version or an error.
    case tools::Outcome::Run:
      break;
  }
  for (const std::string& option : choices.unknown)
    std::fprintf(stderr, "zelvane: unknown option '%s' ignored (zelvane --help lists them)\n",
                 zelvane::base::printable(option).c_str());
  return std::nullopt;
}
#endif

// The front end asked for by --frontend, else by ZELVANE_FRONTEND; nothing when neither is.
std::optional<std::string> requestedFrontEnd(const Choices& choices) {
  // The option wins over the environment, even when its value is empty; an empty ZELVANE_FRONTEND,
  // by contrast, counts as not set.
  if (choices.frontEnd) return choices.frontEnd;
  const char* variable = std::getenv("ZELVANE_FRONTEND");
  if (variable != nullptr && *variable != '\0') return variable;
  return std::nullopt;
}

}  // namespace

// Settles the arguments first, then registers what the host needs, opens a front end, and enters
// the main loop only once that front end is set. A refused argument or an unknown front end name
// ends with 2, a front end that does not open with 1.
int main(int argc, char** argv) {
  Choices choices;
#ifndef __EMSCRIPTEN__
  if (const std::optional<int> status = readArguments(argc, argv, choices)) return *status;
#else
  // The page has no command line to mistype: it passes --cross-eyed alone, from its address,
  // and the table would cost the site what it holds.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--cross-eyed") choices.crossEyed = true;
#endif

  zelvane::pc::fallBackToBundledFile("zlvv1.dat");
  // The letters are read from the slots each time the function is called, not now, so it gives the
  // choice as it stands at that moment. All slots are copied, with no regard to what they hold.
  zelvane::pc::setPictureLetters([] {
    const auto& slots = zelvane::letterChoice.slots;
    return std::string(std::begin(slots), std::end(slots));
  });
  zelvane::pc::FrontEnd* frontEnd = nullptr;
  if (const auto name = requestedFrontEnd(choices)) {
    // The name is looked up before anything is opened, so a wrong one gets a message listing the
    // choices. A named front end that fails to open is not replaced by another: the null pointer
    // leads to the return below.
    const zelvane::frontends::FrontEndEntry* entry = zelvane::frontends::findFrontEnd(*name);
    if (entry == nullptr) {
      std::fprintf(stderr, "zelvane: unknown front end \"%s\": choose one of %s\n",
                   zelvane::base::printable(*name).c_str(),
                   zelvane::frontends::frontEndNames().c_str());
      return 2;
    }
    frontEnd = zelvane::frontends::openNamedFrontEnd(*entry);
  } else {
    frontEnd = zelvane::frontends::openFirstFrontEnd();
  }
  if (frontEnd == nullptr) return 1;
  // Set once a front end is open and before the main loop starts. The choice goes to two places,
  // the program's own viewingChoice and the host's picture setting, and both must agree on which
  // way the eyes look.
  if (choices.crossEyed) {
    zelvane::viewingChoice.crossEyed = true;
    zelvane::pc::setTitleNote("cross-eyed");
    zelvane::pc::setPictureCrossEyed(true);
  }
  zelvane::pc::setFrontEnd(frontEnd);
  // The try covers the main loop alone, and only running out of memory is caught; by then the
  // front end is set, and endWithFailure gives the message.
  try {
    zelvane::runMainLoop();
  } catch (const std::bad_alloc&) {
    zelvane::frontends::endWithFailure("out of memory");
  }
}
