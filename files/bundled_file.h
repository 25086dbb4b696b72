#pragma once
// The data files that come with Zelvane, found from where the running executable lies, so a
// build tree, an install prefix or an unpacked package works wherever it is.
#include <string>
#include <string_view>

namespace zelvane::files {

// The copy of name beside the executable (the build tree), else in ../share/zelvane/ from the
// executable's folder (an install). Empty when neither holds one.
std::string bundledFile(std::string_view name);

}  // namespace zelvane::files
