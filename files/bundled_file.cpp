#include "files/bundled_file.h"

#include <filesystem>
#include <system_error>

namespace zelvane::files {

namespace {

namespace fs = std::filesystem;

// The real folder of the executable: through /proc, so neither the current directory nor
// how the command was typed (a symbolic link on PATH, a relative path) matters.
fs::path executableFolder() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : executable.parent_path();
}

}  // namespace

std::string bundledFile(std::string_view name) {
  const fs::path folder = executableFolder();
  if (folder.empty()) return {};
  for (const fs::path& candidate :
       {folder / name, folder.parent_path() / "share" / "zelvane" / name}) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

}  // namespace zelvane::files
