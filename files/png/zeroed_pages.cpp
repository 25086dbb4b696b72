#include "files/png/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace zelvane::files::png {

ZeroedPages::ZeroedPages(std::size_t bytes) {
  const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
  bytes_ = (bytes + page - 1) / page * page;
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
  constexpr std::size_t kHuge = std::size_t(2) << 20;
  // Half a huge page or more is cheaper as a whole one than page by page.
  if (bytes_ >= kHuge / 2) bytes_ = (bytes_ + kHuge - 1) / kHuge * kHuge;
#else
  constexpr std::size_t kHuge = SIZE_MAX;  // none to ask for
#endif
  // Room to start on a huge page's boundary; what lies outside is given back at once.
  const std::size_t asked = bytes_ >= kHuge ? bytes_ + kHuge : bytes_;
  void* mapped = ::mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  auto* start = static_cast<std::uint8_t*>(mapped);
  if (asked != bytes_) {
    auto* aligned =
        reinterpret_cast<std::uint8_t*>((std::uintptr_t(start) + kHuge - 1) & ~(kHuge - 1));
    if (aligned != start) ::munmap(start, std::size_t(aligned - start));
    const std::size_t tail = std::size_t(start + asked - (aligned + bytes_));
    if (tail != 0) ::munmap(aligned + bytes_, tail);
    start = aligned;
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
    ::madvise(start, bytes_, MADV_HUGEPAGE);
#endif
  }
  data_ = start;
}

ZeroedPages::~ZeroedPages() {
  if (data_ != nullptr) ::munmap(data_, bytes_);
}

}  // namespace zelvane::files::png
