#pragma once
// The C library services the program uses beyond the console: the glyph file, the random
// generator and the clock. Our own, so every machine gives the same sequence for a seed and
// tests can watch the file and set the clock.
#include <cstddef>
#include <cstdint>
#include <cstdio>  // SEEK_SET
#include <functional>

namespace zelvane {

struct FILE;  // a read-only stream; deliberately not std::FILE

// Mode "rb" only: the program reads and never writes. Null when the file cannot be opened.
FILE* fopen(const char* name, const char* mode);
// origin SEEK_SET; a position beyond the end is accepted.
int fseek(FILE* stream, long offset, int origin);
// Copies up to size * count bytes; on end of file or a read error the rest of the buffer is
// left as it was. Returns the number of whole elements read.
std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream);
int fclose(FILE* stream);

namespace detail {
// The generator of the C standard's example: the same sequence for a seed on every machine.
inline std::uint32_t randomState = 1;
inline std::function<int()> randomSource;  // a test's numbers instead, when set
// One step of that generator: advances state and gives 0 to 32767.
inline int nextRandom(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return int((state / 65536u) % 32768u);
}
}  // namespace detail

void srand(unsigned seed);
// 0 to 32767. Here, so the dot loops that draw a number a pixel keep it inline.
inline int rand() {
  if (detail::randomSource) [[unlikely]]
    return detail::randomSource() & 0x7FFF;
  return detail::nextRandom(detail::randomState);
}

// For loops that draw a number a pixel: withRandomDraws(loop) calls loop(draws), and
// draws.next() gives the numbers rand() would, in the same order. The built-in generator's
// state is a local while the loop runs, and a test's replacement source is chosen once, not
// looked for at every draw. Nothing else may draw while the loop runs.
class BuiltinDraws {
 public:
  BuiltinDraws() : state_(detail::randomState) {}
  ~BuiltinDraws() { detail::randomState = state_; }
  BuiltinDraws(const BuiltinDraws&) = delete;
  BuiltinDraws& operator=(const BuiltinDraws&) = delete;
  int next() { return detail::nextRandom(state_); }

 private:
  std::uint32_t state_;
};

struct ReplacedDraws {
  int next() { return detail::randomSource() & 0x7FFF; }
};

template <typename Loop>
void withRandomDraws(Loop&& loop) {
  if (detail::randomSource) [[unlikely]] {
    ReplacedDraws draws;
    loop(draws);
  } else {
    BuiltinDraws draws;
    loop(draws);
  }
}

// Calendar time in seconds. Stores it through *out too unless out is null.
std::int32_t time(std::int32_t* out);

}  // namespace zelvane
