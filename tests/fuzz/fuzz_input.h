#pragma once
// One entry per harness, called with each input by libFuzzer or by the corpus replay.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// data with the check sum of each chunk that fits after the PNG signature's 8 bytes written
// anew, so that a mutation reaches the decoder instead of its check-sum test; the rest as it is.
std::vector<std::uint8_t> withPngChecksumsMended(const std::uint8_t* data, std::size_t size);

// The input taken from the front, a field at a time, zeros once it runs out.
class Fields {
 public:
  Fields(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t word() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | byte();
    return value;
  }
  // A number from low to high.
  int in(int low, int high) { return low + int(word() % std::uint32_t(high - low + 1)); }
  // All that is left.
  std::vector<std::uint8_t> rest() {
    std::vector<std::uint8_t> left(data_ + at_, data_ + size_);
    at_ = size_;
    return left;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace zelvane::tests::fuzz
