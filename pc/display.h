#pragma once
// The one display model behind the console and graphics services: the PC that the program
// runs on. Front ends show it and feed its keyboard; tests read it back.
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "base/image.h"

namespace zelvane::pc {

// What autodetection can find.
enum class Adapter { None, CGA, MCGA, EGAMono, EGA64, EGA, VGA, Hercules, PC3270 };

struct TextCell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const TextCell&) const = default;
};

struct TextScreen {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  std::array<TextCell, kColumns * kRows> cells{};
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;
  bool cursorVisible = true;
  std::uint8_t attribute = 0x07;

  TextCell& at(int column, int row) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const TextCell& at(int column, int row) const {
    return cells[(row - 1) * kColumns + (column - 1)];
  }
  // Row as plain characters (code page 437 codes, one char each), trailing blanks kept.
  std::string rowText(int row) const;
};

// A framebuffer pixel: its colour number. A type of its own, not a character type, which may
// alias anything: a pixel written cannot change the display's other fields, so the compiler
// keeps them in registers across the half a million writes of a picture.
enum class Pixel : std::uint8_t {};

// Pixels' colour numbers as bytes, for what reads them all: encoders, screens, comparisons.
inline std::span<const std::uint8_t> colourNumbersOf(std::span<const Pixel> pixels) {
  return {reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size()};
}

struct GraphicsState {
  bool open = false;
  Adapter adapter = Adapter::None;
  int driver = 0;
  int mode = 0;
  int width = 0;
  int height = 0;
  int maxColour = 0;
  std::vector<Pixel> pixels;  // width * height colour numbers, row after row
  int drawColour = 0;
  int fillColour = 0;
  int fillPattern = 1;
  int result = 0;  // graphresult's pending code
  std::array<bool, 5> registered{};
  // Counted so tests can see each picture register and detect afresh.
  int registrations = 0;
  int detections = 0;

  std::uint8_t pixel(int x, int y) const {
    return std::uint8_t(pixels[std::size_t(y) * width + x]);
  }
  std::span<const std::uint8_t> colourNumbers() const { return colourNumbersOf(pixels); }
};

struct Display {
  TextScreen text;
  GraphicsState graphics;
  std::deque<std::uint8_t> keys;  // PC key codes waiting for getch
  int bells = 0;
};

namespace detail {
extern Display theDisplay;
}
// Inline: the pixel services reach the model through it a million times a picture.
inline Display& display() {
  return detail::theDisplay;
}

// The 16 text colours with the PC's values (brown is AA5500).
std::span<const base::Rgb, 16> textPalette();
// The palette of an open mode: index = colour number, getmaxcolor() + 1 entries.
std::span<const base::Rgb> modePalette(Adapter adapter);

// The open graphics mode as an image; empty when none is open.
base::IndexedImage framebufferImage();

}  // namespace zelvane::pc
