/*
 * Serves the program's file, random and clock calls from state kept here, which the functions in
 * pc set and read. fopen first maps the name, redirects ahead of fallbacks, then opens a regular
 * file for reading and wraps the stream in our own FILE, which fclose frees. While tracing is on,
 * each file call appends an event. Nothing here locks, so callers must not share it between
 * threads unguarded.
 */
#include "pc/clib.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "files/regular_file.h"
#include "pc/library_hooks.h"

namespace zelvane {

struct FILE {
  std::FILE* stream;
};

namespace {

bool tracing = false;
std::vector<pc::FileEvent> trace;

void record(pc::FileEvent event) {
  if (tracing) trace.push_back(event);
}

unsigned seedGiven = 1;
std::function<std::int32_t()> clockSource;
std::map<std::string, std::string> redirects;
std::map<std::string, std::string> fallbacks;
std::optional<files::FileIdentity> lastOpened;

// The path fopen opens for name. Anything in the current directory by that name, even a file
// that cannot be read or a dangling link, stands in front of the fallback: the user put it there.
const char* mappedName(const char* name) {
  if (const auto redirect = redirects.find(name); redirect != redirects.end())
    return redirect->second.c_str();
  if (const auto fallback = fallbacks.find(name); fallback != fallbacks.end()) {
    // symlink_status looks at the link itself and not its target, so a dangling one still counts
    // as existing; the error argument keeps a failed lookup from throwing.
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, error)))
      return fallback->second.c_str();
  }
  return name;
}

}  // namespace

FILE* fopen(const char* name, const char* mode) {
  name = mappedName(name);
  std::FILE* stream = nullptr;
  if (mode[0] == 'r') {
    files::FileIdentity identity;
    if (const base::Result<int> fd = files::openRegularFile(name, &identity); fd) {
      lastOpened = identity;
      stream = ::fdopen(*fd, "rb");
      // fdopen takes over the descriptor only on success; after a failure it is still ours to
      // close.
      if (stream == nullptr) ::close(*fd);
    }
  }
  if (stream == nullptr) {
    record({pc::FileEvent::Kind::OpenFailed});
    return nullptr;
  }
  record({pc::FileEvent::Kind::Open});
  return new FILE{stream};
}

int fseek(FILE* stream, long offset, int origin) {
  record({pc::FileEvent::Kind::Seek, offset});
  return std::fseek(stream->stream, offset, origin);
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream) {
  // Straight into the caller's buffer: what a short read does not reach stays as it was.
  std::size_t total = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  const std::size_t wanted = size * count;
  while (total < wanted) {
    const std::size_t got = std::fread(bytes + total, 1, wanted - total, stream->stream);
    if (got == 0) break;
    total += got;
  }
  record({pc::FileEvent::Kind::Read, 0, total});
  // Whole elements only: with size 4 and count 3, ten bytes before end of file are stored and
  // traced as 10, yet the result is 2. Size 0 is answered apart to avoid dividing by zero.
  return size == 0 ? 0 : total / size;
}

int fclose(FILE* stream) {
  record({pc::FileEvent::Kind::Close});
  const int result = std::fclose(stream->stream);
  delete stream;
  return result;
}

// A BuiltinDraws alive at this moment writes its own state back when it ends, so a seed given
// inside its loop would be lost.
void srand(unsigned seed) {
  detail::randomState = seed;
  seedGiven = seed;
}

std::int32_t time(std::int32_t* out) {
  const std::int32_t now =
      clockSource ? clockSource() : static_cast<std::int32_t>(std::time(nullptr));
  if (out != nullptr) *out = now;
  return now;
}

namespace pc {

void setClock(std::function<std::int32_t()> clock) {
  clockSource = std::move(clock);
}
void setRandomSource(std::function<int()> source) {
  detail::randomSource = std::move(source);
}
unsigned lastSeed() {
  return seedGiven;
}
// An empty path removes the entry, so the name goes back to its fallback or to itself.
void redirectFile(const std::string& name, const std::string& path) {
  if (path.empty()) {
    redirects.erase(name);
  } else {
    redirects[name] = path;
  }
}
void fallBackToFile(const std::string& name, const std::string& path) {
  if (path.empty()) {
    fallbacks.erase(name);
  } else {
    fallbacks[name] = path;
  }
}
void traceFiles(bool on) {
  tracing = on;
}
std::vector<FileEvent>& fileTrace() {
  return trace;
}
std::optional<files::FileIdentity> lastOpenedFile() {
  return lastOpened;
}

}  // namespace pc

}  // namespace zelvane
