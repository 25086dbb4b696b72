#pragma once
// What a host may replace or watch behind the C library services: the clock, the random
// source, the names files are opened by, and a trace of the glyph file's reads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/regular_file.h"

namespace zelvane::pc {

// Replaces the clock behind time(); null restores the system clock.
void setClock(std::function<std::int32_t()> clock);
// Replaces the generator behind rand() with a source of values 0 to 32767; null restores the
// built-in generator.
void setRandomSource(std::function<int()> source);
// The value srand() was last given: the seed of the picture drawn since.
unsigned lastSeed();

struct FileEvent {
  enum class Kind { Open, OpenFailed, Seek, Read, Close };
  Kind kind;
  long offset = 0;        // Seek: the position asked for
  std::size_t bytes = 0;  // Read: the bytes copied
  bool operator==(const FileEvent&) const = default;
};
// Makes fopen(name) open path instead, as a drive mapping would; an empty path removes it.
// For hosts that keep the program's files elsewhere than the current directory.
void redirectFile(const std::string& name, const std::string& path);
// Makes fopen(name) open path wherever the current directory holds nothing of that name, so a
// copy there still wins; decided at each open. An empty path removes it. A redirect comes first.
void fallBackToFile(const std::string& name, const std::string& path);

// The file fopen opened last, so a host can refuse to write over what the program read.
std::optional<files::FileIdentity> lastOpenedFile();

// While on, every glyph-file operation is appended to fileTrace().
void traceFiles(bool on);
std::vector<FileEvent>& fileTrace();

}  // namespace zelvane::pc
