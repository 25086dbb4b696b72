#pragma once
// The C library services the program uses beyond the console: the glyph file, the random
// generator and the clock. Our own, so every machine gives the same sequence for a seed and
// tests can watch the file and set the clock.
#include <cstddef>
#include <cstdint>
#include <cstdio>  // SEEK_SET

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

void srand(unsigned seed);
// 0 to 32767.
int rand();

// Calendar time in seconds. Stores it through *out too unless out is null.
std::int32_t time(std::int32_t* out);

}  // namespace zelvane
