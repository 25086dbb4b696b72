#include "tests/fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zelvane::tests::fuzz {

InputFile::InputFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
  const char* folder = std::getenv("TMPDIR");
  path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/zelvane-fuzz-" +
          std::to_string(::getpid()) + suffix;
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

InputFile::~InputFile() {
  ::unlink(path_.c_str());
}

}  // namespace zelvane::tests::fuzz
