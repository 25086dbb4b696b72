#pragma once
// One entry per harness, called with each input by libFuzzer or by the corpus replay.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zelvane::tests::fuzz {

// A file of these bytes in the system's temporary folder, named after this process so that
// parallel runs never share one; removed with the object.
class InputFile {
 public:
  InputFile(const std::uint8_t* data, std::size_t size, const char* suffix);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zelvane::tests::fuzz
