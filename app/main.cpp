// zelvane: the program in a window, or in the terminal it was started from.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/main_loop.h"
#include "common/records.h"
#include "platform/bundled_file.h"
#include "platform/frontends.h"
#include "platform/host.h"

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

}  // namespace

int main(int argc, char** argv) {
  using namespace zelvane::platform;
  fallBackToBundledFile("zlvv1.dat");
  FrontEnd* frontEnd = nullptr;
  if (const auto name = requestedFrontEnd(argc, argv)) {
    const FrontEndEntry* entry = findFrontEnd(*name);
    if (entry == nullptr) {
      std::fprintf(stderr, "zelvane: unknown front end \"%.*s\": choose one of %s\n",
                   int(name->size()), name->data(), frontEndNames().c_str());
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
  }
  setFrontEnd(frontEnd);
  zelvane::runMainLoop();
}
