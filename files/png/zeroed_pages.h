#pragma once
// Scratch memory straight from the kernel: its pages come zeroed, and a large block is asked
// for in huge pages, one fault for 2 MB where the kernel has them instead of one for every
// 4 KB, a cost that outweighs the work on a picture.
#include <cstddef>
#include <cstdint>

namespace zelvane::files::png {

class ZeroedPages {
 public:
  // data() is null when the memory cannot be had.
  explicit ZeroedPages(std::size_t bytes);
  ~ZeroedPages();
  ZeroedPages(const ZeroedPages&) = delete;
  ZeroedPages& operator=(const ZeroedPages&) = delete;

  std::uint8_t* data() const { return data_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t bytes_ = 0;  // whole pages
};

}  // namespace zelvane::files::png
