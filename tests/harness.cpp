/*
 * Sets up the process-wide machine state a test runs against, drives the whole program with
 * scripted keys, and reads the screen and framebuffer back. SetUp installs the fixture's own front
 * end and clock, and TearDown takes them out again before the fixture goes. The screen readers and
 * openMode work on the shared display, so they see whatever the last run left there. The rest are
 * helpers for files, temporary folders, time limits and PNG reading.
 */
#include "tests/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "program/main_loop.h"

namespace zelvane::tests {

void Machine::SetUp() {
  pc::resetDisplay();
  resetRecords();
  viewingChoice = {false};
  pc::setFrontEnd(&frontEnd);
  // Reads clockSeconds at each call, so a change to it shows without another setClock.
  pc::setClock([this] { return clockSeconds; });
  pc::setRandomSource(nullptr);
  pc::traceFiles(false);
  pc::fileTrace().clear();
}

void Machine::TearDown() {
  viewingChoice = {false};
  pc::setFrontEnd(nullptr);
  pc::setClock(nullptr);
  pc::setRandomSource(nullptr);
  pc::traceFiles(false);
}

std::vector<std::string> Machine::screenRows() {
  std::vector<std::string> rows;
  for (int r = 1; r <= pc::TextScreen::kRows; ++r) rows.push_back(row(r));
  return rows;
}

std::string Machine::row(int row) {
  std::string text = display().text.rowText(row);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  // In a blank row no character is found: npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int Machine::attributeAt(int column, int row) {
  return display().text.at(column, row).attribute;
}

void Machine::openMode(Adapter adapter) {
  display().graphics = {};
  // The reference cast throws std::bad_cast when another kind of front end is set.
  dynamic_cast<pc::HeadlessFrontEnd&>(pc::frontEnd()).setAdapter(adapter);
  openGraphics(0, 0);
  ASSERT_TRUE(display().graphics.open);
}

std::vector<std::uint8_t> Machine::pictureAtPrompt(Adapter adapter, const std::string& slots,
                                                   std::int32_t seed) {
  pc::resetDisplay();
  resetRecords();
  // Assigned in place, so the pointer that SetUp handed over still stands.
  frontEnd = pc::HeadlessFrontEnd(adapter);
  clockSeconds = seed;
  frontEnd.typeEach("q" + slots);
  frontEnd.type({'\r'});
  std::vector<std::uint8_t> pixels;
  // Keeps the first framebuffer seen at a wait with graphics open; later waits leave it alone. The
  // lambda refers to the local pixels, so it is taken off before returning.
  frontEnd.onWait = [&pixels] {
    if (display().graphics.open && pixels.empty()) pixels = framebufferColours();
  };
  runProgram(runMainLoop);
  frontEnd.onWait = nullptr;
  return pixels;
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  const std::string text = readText(path);
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> framebufferColours() {
  const std::span<const std::uint8_t> colours = display().graphics.colourNumbers();
  return {colours.begin(), colours.end()};
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelvane-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
  previous_ = std::filesystem::current_path();
  // The working directory belongs to the whole process, so nested folders must end in reverse
  // order.
  std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A process has one alarm, so a second guard replaces the first, and the end of either cancels it.
HangGuard::HangGuard(unsigned seconds) {
  ::alarm(seconds);
}

HangGuard::~HangGuard() {
  ::alarm(0);
}

std::vector<std::uint8_t> numberedGlyphFile(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // Records are 4002 bytes long: bytes 0 to 4001 hold 1, byte 4002 starts the 2s, and the default
  // 104052 bytes end with 26.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i / 4002 + 1);
  return bytes;
}

base::RgbImage readPicture(const std::string& path) {
  auto read = files::png::readPng(path);
  EXPECT_EQ(reasonOf(read), "");
  return read ? std::move(read).value() : base::RgbImage{};
}

files::png::PngInfo readPictureInfo(const std::string& path) {
  auto read = files::png::readPngInfo(path);
  EXPECT_EQ(reasonOf(read), "");
  return read ? std::move(read).value() : files::png::PngInfo{};
}

}  // namespace zelvane::tests
