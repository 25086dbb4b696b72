// zelvane: the program in a window, or in the terminal it was started from.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_loop.h"
#include "base/text.h"
#include "common/records.h"
#include "files/bundled_file.h"
#include "frontends/frontends.h"
#include "pc/host.h"

namespace {

using zelvane::platform::FrontEndEntry;

// The front end asked for by --frontend NAME (or --frontend=NAME), else by ZELVANE_FRONTEND;
// nothing when neither is given. Other arguments are ignored, as the program always did.
std::optional<std::string_view> requestedFrontEnd(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--frontend") return i + 1 < argc ? argv[i + 1] : "";
    if (argument.starts_with("--frontend=")) return argument.substr(std::strlen("--frontend="));
  }
  const char* variable = std::getenv("ZELVANE_FRONTEND");
  if (variable != nullptr && *variable != '\0') return variable;
  return std::nullopt;
}

// --cross-eyed, anywhere but as --frontend's value.
bool crossEyedAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--frontend")
      ++i;
    else if (argument == "--cross-eyed")
      return true;
  }
  return false;
}

#ifndef __EMSCRIPTEN__
// Options that are not ours are named, a typo most likely, and then ignored as every argument
// always was: the program still starts.
void warnOfUnknownOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--frontend") {
      ++i;
      continue;
    }
    if (argument.size() < 2 || argument[0] != '-' || argument == "--" ||
        argument.starts_with("--frontend=") || argument == "--cross-eyed")
      continue;
    std::fprintf(stderr, "zelvane: unknown option '%s' ignored (zelvane --help lists them)\n",
                 zelvane::base::printable(argument).c_str());
  }
}
#endif

enum class Request { Run, Help, Version };

// --help and --version stop before anything is opened; the value of --frontend is no request.
Request request(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return Request::Help;
    if (argument == "--version") return Request::Version;
    if (argument == "--frontend") ++i;
  }
  return Request::Run;
}

void printHelp() {
  std::printf(
      "usage: zelvane [--frontend NAME] [--cross-eyed]\n"
      "Hides up to three letters in a random-dot stereogram, in a window or in the terminal.\n"
      "  --frontend NAME   run on that front end: %s (default: the first of\n"
      "                    these that opens here)\n"
      "  --cross-eyed      hide the letters for crossed eyes: they stand in front when\n"
      "                    each eye looks at the strip beyond the other's\n"
      "  -h, --help        show this and stop\n"
      "  --version         show the version and stop\n"
      "Other arguments are ignored, an unknown option with a line on standard error.\n"
      "It ends with status 1 on every way out, ESC included.\n"
      "\n"
      "Environment:\n"
      "  ZELVANE_FRONTEND  the front end when --frontend is not given\n"
      "\n"
      "Files:\n"
      "  zlvv1.dat         the letters, read from the current folder; where it has none,\n"
      "                    the copy beside the program or in ../share/zelvane/ from it\n",
      zelvane::platform::frontEndNames().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelvane::platform;
  switch (request(argc, argv)) {
    case Request::Help:
      printHelp();
      return 0;
    case Request::Version:
      std::printf("zelvane %s\n", ZELVANE_VERSION);
      return 0;
    case Request::Run:
      break;
  }
#ifndef __EMSCRIPTEN__
  // The page has no command line to mistype.
  warnOfUnknownOptions(argc, argv);
#endif
  fallBackToBundledFile("zlvv1.dat");
  setPictureLetters([] {
    const auto& slots = zelvane::letterChoice.slots;
    return std::string(std::begin(slots), std::end(slots));
  });
  FrontEnd* frontEnd = nullptr;
  if (const auto name = requestedFrontEnd(argc, argv)) {
    const FrontEndEntry* entry = findFrontEnd(*name);
    if (entry == nullptr) {
      std::fprintf(stderr, "zelvane: unknown front end \"%s\": choose one of %s\n",
                   zelvane::base::printable(*name).c_str(), frontEndNames().c_str());
      return 2;
    }
    frontEnd = openNamedFrontEnd(*entry);
  } else {
    frontEnd = openFirstFrontEnd();
  }
  if (frontEnd == nullptr) return 1;
  if (crossEyedAsked(argc, argv)) {
    zelvane::viewingChoice.crossEyed = true;
    setTitleNote("cross-eyed");
    setPictureCrossEyed(true);
  }
  setFrontEnd(frontEnd);
  try {
    zelvane::runMainLoop();
  } catch (const std::bad_alloc&) {
    endWithFailure("out of memory");
  }
}
