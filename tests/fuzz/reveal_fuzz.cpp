// zelvane-reveal's whole run on any file, as a PNG with its chunks' check sums mended when it
// starts as one: status 0 with the picture written, 3 (nothing found), or 1 with nothing left in
// the output's folder. Pictures past a small size are left out for the fuzzer's time; their reading
// is the PNG harness's.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/png/png_read.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/reveal/picture_read.h"
#include "tools/reveal/reveal_run.h"

namespace {

namespace reveal = zelvane::tools::reveal;

// The output's own folder, made once a process and left empty after each input; in memory
// where the system has that, since each picture written is synced to its disk.
const std::string& outputFolder() {
  // Never destroyed: the exit handler that removes the folder runs after static destructors.
  static const std::string& folder = *new std::string([] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = ::access("/dev/shm", W_OK) == 0  ? "/dev/shm"
                             : tmp != nullptr && *tmp != '\0' ? tmp
                                                              : "/tmp";
    std::string pattern = base + "/zelvane-fuzz-reveal-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { ::rmdir(outputFolder().c_str()); });
    return pattern;
  }());
  return folder;
}

int entriesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) std::abort();
  int n = 0;
  while (const dirent* entry = ::readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++n;
  ::closedir(dir);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The found lines are the tool's, not the fuzzer's.
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  if (!quiet || size > 1024) return 0;
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const std::vector<std::uint8_t> bytes =
      size >= 8 && std::memcmp(data, kSignature, 8) == 0
          ? zelvane::tests::fuzz::withPngChecksumsMended(data, size)
          : std::vector<std::uint8_t>(data, data + size);
  const zelvane::tests::fuzz::InputFile file(bytes.data(), bytes.size(), ".png");
  if (const auto facts = reveal::lookAtPicture(file.path()))
    if (facts->width > 48 || std::int64_t(facts->width) * facts->height * facts->frames > 400)
      return 0;

  const std::string output = outputFolder() + "/out.png";
  std::string input = file.path(), option = "-o", name = "zelvane-reveal";
  char* arguments[] = {name.data(), option.data(), const_cast<char*>(output.c_str()), input.data(),
                       nullptr};
  const int status = reveal::runReveal(4, arguments);
  // An animation in which nothing was found is still written, its frames black.
  const int written = entriesIn(outputFolder());
  if (status == 0 ? written != 1 : status == 3 ? written > 1 : status != 1 || written != 0)
    std::abort();
  if (written == 1) {
    if (!zelvane::files::png::readPngInfo(output)) std::abort();
    ::unlink(output.c_str());
  }
  return 0;
}
