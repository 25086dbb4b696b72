#pragma once
// Runs the program's code on the headless front end and reads the display model back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "files/png/png_read.h"
#include "pc/display.h"
#include "pc/headless.h"
#include "pc/host.h"
#include "program/records.h"

namespace zelvane::tests {

// What an operation said, for comparing in a test: empty when it worked, else its reason.
template <typename T>
std::string reasonOf(const base::Result<T>& result) {
  return result ? std::string() : result.error();
}

// The picture or the notes of the PNG at path; where it cannot be read, the test fails with
// the reason and gets an empty one.
base::RgbImage readPicture(const std::string& path);
files::png::PngInfo readPictureInfo(const std::string& path);

using pc::Adapter;
using pc::display;

enum class Ending { Returned, Exited, KeysRanOut };

struct Outcome {
  Ending ending;
  int status = 0;
};

// Runs body until it returns, the program exits or the scripted keys run out.
template <typename Body>
Outcome runProgram(Body body) {
  try {
    body();
    return {Ending::Returned};
  } catch (const pc::ProgramExit& exit) {
    return {Ending::Exited, exit.status};
  } catch (const pc::KeysExhausted&) {
    return {Ending::KeysRanOut};
  }
}

// A machine just switched on, with the clock stopped at clockSeconds.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Text rows 1 to 25 with trailing blanks cut; cells below 32 or above 126 as '?'.
  static std::vector<std::string> screenRows();
  static std::string row(int row);
  // The cell's attribute.
  static int attributeAt(int column, int row);
  static void openMode(Adapter adapter);
  // The whole program run as a user drives it: a key for the title, the three slots as typed
  // (blanks for no letter), Enter; the framebuffer at the done prompt of the first picture.
  std::vector<std::uint8_t> pictureAtPrompt(Adapter adapter, const std::string& slots,
                                            std::int32_t seed);

  pc::HeadlessFrontEnd frontEnd;
  std::int32_t clockSeconds = 1000;
};

// A fresh folder to run in: the program looks for its files in the current directory.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Ends the test process if it is still running `seconds` from now: a read that blocks for
// good then fails the test instead of stalling the run.
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds);
  ~HangGuard();
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

// A glyph file whose record for letter L holds the byte (L - 'A' + 1) at every position.
std::vector<std::uint8_t> numberedGlyphFile(std::size_t size = 104052);

// A file's bytes, whole; empty when it cannot be read.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// A copy of the framebuffer's colour numbers.
std::vector<std::uint8_t> framebufferColours();

}  // namespace zelvane::tests
