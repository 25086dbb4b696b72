#include "program/glyphs/glyph_file.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "pc/console.h"
#include "tests/harness.h"

namespace zelvane::tests {
namespace {

using Kind = pc::FileEvent::Kind;
using pc::FileEvent;
namespace fs = std::filesystem;

class GlyphFile : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    pc::traceFiles(true);
  }
  void choose(const char* three) {
    for (int k = 0; k < 3; ++k) letterChoice.slots[k] = std::uint8_t(three[k]);
  }
  // Fills every buffer with a byte no record holds, to see what a load leaves untouched.
  void markBuffers() {
    for (GlyphBitmap& bitmap : glyphBitmaps) std::memset(&bitmap, 0xEE, sizeof bitmap);
  }
  static const std::uint8_t* bytes(int slot) {
    return reinterpret_cast<const std::uint8_t*>(&glyphBitmaps[slot]);
  }
  // How many leading bytes of the slot's buffer hold value, and whether the rest is unmarked.
  static std::size_t leading(int slot, std::uint8_t value) {
    std::size_t n = 0;
    while (n < 4002 && bytes(slot)[n] == value) ++n;
    return n;
  }
  static bool restUntouched(int slot, std::size_t from) {
    for (std::size_t i = from; i < 4002; ++i)
      if (bytes(slot)[i] != 0xEE) return false;
    return true;
  }
  TempFolder folder;
};

TEST_F(GlyphFile, SeeksToEachLettersRecordAndReadsIt) {
  folder.write("zlvv1.dat", numberedGlyphFile());
  struct Case {
    const char* letters;
    std::vector<long> offsets;
  };
  const Case cases[] = {
      {"AHI", {0, 28014, 32016}},
      {"R Z", {68034, 100050}},
      {"H I", {28014, 32016}},
      {"QQQ", {64032, 64032, 64032}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    pc::fileTrace().clear();
    markBuffers();
    choose(c.letters);
    loadGlyphs();
    std::vector<FileEvent> expected = {{Kind::Open}};
    for (long offset : c.offsets) {
      expected.push_back({Kind::Seek, offset});
      expected.push_back({Kind::Read, 0, 4002});
    }
    expected.push_back({Kind::Close});
    EXPECT_EQ(pc::fileTrace(), expected);
    for (int k = 0; k < 3; ++k) {
      if (c.letters[k] == ' ') {
        EXPECT_TRUE(restUntouched(k, 0)) << "blank slot " << k << " was touched";
      } else {
        EXPECT_EQ(leading(k, std::uint8_t(c.letters[k] - 'A' + 1)), 4002u) << "slot " << k;
      }
    }
  }
}

TEST_F(GlyphFile, ThreeBlanksStillOpenAndCloseTheFile) {
  folder.write("zlvv1.dat", {});
  choose("   ");
  markBuffers();
  loadGlyphs();
  EXPECT_EQ(pc::fileTrace(), (std::vector<FileEvent>{{Kind::Open}, {Kind::Close}}));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(restUntouched(k, 0));
}

TEST_F(GlyphFile, AShortFileLeavesWhatItCannotSupplyUntouched) {
  struct Case {
    std::size_t fileSize;
    char letter;
    std::size_t bytesRead;
  };
  const Case cases[] = {
      {70000, 'A', 4002}, {70000, 'Q', 4002},  {70000, 'R', 1966},  {70000, 'S', 0},
      {70000, 'Z', 0},    {104052, 'Z', 4002}, {110000, 'Z', 4002}, {104051, 'Z', 4001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileSize) + " " + c.letter);
    folder.write("zlvv1.dat", numberedGlyphFile(c.fileSize));
    markBuffers();
    const char three[] = {' ', c.letter, ' ', 0};
    choose(three);
    loadGlyphs();
    EXPECT_EQ(leading(1, std::uint8_t(c.letter - 'A' + 1)), c.bytesRead);
    EXPECT_TRUE(restUntouched(1, c.bytesRead));
  }
}

TEST_F(GlyphFile, AMissingFileEndsTheProgramWithItsMessages) {
  for (const char* letters : {"ABC", "   "}) {
    SCOPED_TRACE(letters);
    SetUp();
    choose(letters);
    gotoxy(52, 14);  // where the dialog leaves the cursor
    const Outcome outcome = runProgram(loadGlyphs);
    EXPECT_EQ(outcome.ending, Ending::Exited);
    EXPECT_EQ(outcome.status, 1);
    // The first line runs on from the prompt and wraps at column 80.
    EXPECT_EQ(display().text.rowText(14).substr(51) + row(15), "Cannot open data file: zlvv1.dat");
    EXPECT_EQ(row(16), "Please make sure it is in the current directory");
    EXPECT_EQ(display().text.cursorRow, 17);
    EXPECT_EQ(display().text.cursorColumn, 1);
    EXPECT_EQ(frontEnd.waits(), 0);  // no key is awaited
    EXPECT_EQ(pc::fileTrace(), std::vector<FileEvent>{{Kind::OpenFailed}});
  }
}

TEST_F(GlyphFile, TheFallbackServesOnlyWhereTheFolderHasNoFileOfThatName) {
  folder.write("ones.dat", numberedGlyphFile());
  folder.write("threes.dat", std::vector<std::uint8_t>(104052, 3));
  pc::fallBackToFile("zlvv1.dat", (folder.path() / "ones.dat").string());
  struct Case {
    bool inFolder;    // a zlvv1.dat of 2s in the current folder
    bool redirected;  // to the file of 3s
    std::uint8_t expected;
  };
  const Case cases[] = {
      {false, false, 1}, {true, false, 2}, {false, true, 3}, {true, true, 3}, {false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inFolder ? "in folder" : "") + (c.redirected ? " redirected" : ""));
    std::filesystem::remove(folder.path() / "zlvv1.dat");
    if (c.inFolder) folder.write("zlvv1.dat", std::vector<std::uint8_t>(104052, 2));
    pc::redirectFile("zlvv1.dat", c.redirected ? (folder.path() / "threes.dat").string() : "");
    markBuffers();
    choose("A  ");
    loadGlyphs();
    EXPECT_EQ(leading(0, c.expected), 4002u);
  }

  // Whatever the user put there by that name stands in front, even a link to nothing.
  std::filesystem::create_symlink("nowhere.dat", folder.path() / "zlvv1.dat");
  EXPECT_EQ(runProgram(loadGlyphs).ending, Ending::Exited);
  std::filesystem::remove(folder.path() / "zlvv1.dat");
  pc::fallBackToFile("zlvv1.dat", "");
  EXPECT_EQ(runProgram(loadGlyphs).ending, Ending::Exited);
}

// A pipe would block the open for good and a folder opens but gives nothing: neither is a
// glyph file, so both fail as a missing file does, however the name leads to them.
TEST_F(GlyphFile, WhatIsNoRegularFileFailsAsAMissingFileDoes) {
  const HangGuard guard(10);
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("zlvv1.dat", 0600), 0); }},
      {"a folder", [] { fs::create_directory("zlvv1.dat"); }},
      {"a symbolic link to a FIFO",
       [] {
         ASSERT_EQ(::mkfifo("pipe", 0600), 0);
         fs::create_symlink("pipe", "zlvv1.dat");
       }},
      {"a symbolic link to nothing", [] { fs::create_symlink("gone.dat", "zlvv1.dat"); }},
      {"a device", [] { fs::create_symlink("/dev/zero", "zlvv1.dat"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry);
    c.make();
    choose("AB ");
    markBuffers();
    const Outcome outcome = runProgram(loadGlyphs);
    EXPECT_EQ(outcome.ending, Ending::Exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(row(1), "Cannot open data file: zlvv1.dat");
    EXPECT_EQ(row(2), "Please make sure it is in the current directory");
    EXPECT_EQ(pc::fileTrace(), std::vector<FileEvent>{{Kind::OpenFailed}});
    EXPECT_TRUE(restUntouched(0, 0));
  }
}

// The host's mapping of the name to a copy elsewhere is held to the same rule.
TEST_F(GlyphFile, AMappedNameLeadingToAFifoFailsToo) {
  const HangGuard guard(10);
  ASSERT_EQ(::mkfifo("elsewhere.dat", 0600), 0);
  pc::redirectFile("zlvv1.dat", (folder.path() / "elsewhere.dat").string());
  choose("A  ");
  const Outcome outcome = runProgram(loadGlyphs);
  pc::redirectFile("zlvv1.dat", "");
  EXPECT_EQ(outcome.ending, Ending::Exited);
  EXPECT_EQ(row(1), "Cannot open data file: zlvv1.dat");
}

}  // namespace
}  // namespace zelvane::tests
