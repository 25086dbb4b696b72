/*
 * Checks that platform::writeFileAtomically either swaps in a whole new file or refuses and leaves
 * the folder as it was. The tests name files relatively but look them up under folder.path(), so
 * they need TempFolder to make its folder the working directory. The entry counts at the end catch
 * a temporary left behind.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/harness.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The default-constructed iterator marks the end of the stream. A file that cannot be opened
  // reads as an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t entries(const fs::path& folder) {
  return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesAFileWhole) {
  TempFolder folder;
  folder.write("out.dat", {'o', 'l', 'd'});
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w', '!'};
  std::string error;
  ASSERT_TRUE(platform::writeFileAtomically("out.dat", bytes, error)) << error;
  EXPECT_EQ(contents(folder.path() / "out.dat"), "new!");
  // Exactly 0644; masking with all (0777) leaves the set-id and sticky bits out of the comparison.
  EXPECT_EQ(fs::status(folder.path() / "out.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(AtomicFile, RefusesWhatItCannotReplaceAndLeavesNothingBehind) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  fs::create_directory("folder");
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"pipe", "cannot write 'pipe': not a regular file"},
      {"folder", "cannot write 'folder': not a regular file"},
      {"missing/out.dat", "cannot write 'missing/out.dat': No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(c.path, std::vector<std::uint8_t>{1, 2}, error));
    EXPECT_EQ(error, c.error);
  }
  // A device or pipe named as the output stays what it was.
  EXPECT_TRUE(fs::is_fifo(folder.path() / "pipe"));
  EXPECT_TRUE(fs::is_directory(folder.path() / "folder"));
  // The pipe and the folder only: "missing" was not created and no temporary stayed.
  EXPECT_EQ(entries(folder.path()), 2u);
}

}  // namespace
}  // namespace zelvane::testing
