#pragma once
// A test that finds a package it needs missing is skipped where the machine may lack it, and
// fails where everything the tests use should be installed (under CI, and in ./build.sh test,
// which sets ZELVANE_ALL_INSTALLED once it has installed it all), so that a package missing
// from build.sh's lists shows. The end-to-end scripts' missing (e2e_script.sh) does the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace zelvane::tests {

inline bool allInstalled() {
  const char* said = std::getenv("ZELVANE_ALL_INSTALLED");
  if (said == nullptr || *said == '\0') said = std::getenv("CI");
  const std::string_view value = said != nullptr ? said : "";
  return !(value.empty() || value == "0" || value == "false" || value == "no");
}

}  // namespace zelvane::tests

// Ends the test, skipped or failed as above, saying that WHAT is not installed.
#define ZELVANE_NOT_INSTALLED(what)                                                \
  do {                                                                             \
    if (::zelvane::tests::allInstalled())                                          \
      FAIL() << (what) << " is not installed, though every package the tests use " \
             << "should be (build.sh's lists)";                                    \
    GTEST_SKIP() << (what) << " is not installed";                                 \
  } while (false)
