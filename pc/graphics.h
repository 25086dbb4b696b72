#pragma once
// The graphics display the pictures are drawn on: the adapter that autodetection finds, one
// mode open at a time, pixels from (0, 0) at the top left, colours 0 to getmaxcolor().
#include <cstddef>
#include <cstdint>

#include "pc/display.h"

namespace zelvane {

// Drivers linked into the program: usable without a driver file once registered.
enum class BuiltinDriver { ATT, CGA, EGAVGA, HERC, IBM8514 };

// Driver numbers as initgraph takes and gives them. DETECT asks for autodetection.
enum GraphicsDriver {
  DETECT = 0,
  CGA = 1,
  MCGA = 2,
  EGA = 3,
  EGA64 = 4,
  EGAMONO = 5,
  IBM8514 = 6,
  HERCMONO = 7,
  ATT400 = 8,
  VGA = 9,
  PC3270 = 10,
};

// Codes graphresult gives.
enum GraphicsResult {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grIOerror = -12,
};

enum FillPattern { EMPTY_FILL = 0, SOLID_FILL = 1 };

// Makes a built-in driver available. Returns its driver number.
int registerbgidriver(BuiltinDriver driver);
// With *driver == DETECT, probes the adapter and opens its mode; both values are replaced by
// what was opened. Drivers that are not registered are looked for as NAME.BGI under path.
// On success every pixel is 0, drawing and fill colour are getmaxcolor(), fill is solid.
void initgraph(int* driver, int* mode, const char* path);
// Code of the last failure, 0 if none; reading it clears it.
int graphresult();
// The message for a graphresult code.
const char* grapherrormsg(int code);
// Back to the text mode in force at initgraph.
void closegraph();

int getmaxx();
int getmaxy();
int getmaxcolor();

// Colour of text and outlines.
void setcolor(int colour);
// Fill colour of bar and fillellipse.
void setfillstyle(int pattern, int colour);
// Filled rectangle, edges included, no outline.
void bar(int left, int top, int right, int bottom);
// Filled ellipse with an outline in the drawing colour.
void fillellipse(int x, int y, int xRadius, int yRadius);
// 8 x 8 pixels a character, left to right, top-left corner at (x, y), in the drawing colour.
void outtextxy(int x, int y, const char* text);
// The pixel services are called for every dot of a picture: defined here, each compiles to
// the write or read itself. Unsigned, a negative coordinate is past the far edge.

// Off the screen draws nothing.
inline void putpixel(int x, int y, int colour) {
  pc::GraphicsState& g = pc::display().graphics;
  if (unsigned(x) < unsigned(g.width) && unsigned(y) < unsigned(g.height) && g.open)
    g.pixels.data()[std::size_t(y) * unsigned(g.width) + unsigned(x)] =
        pc::Pixel(colour & g.maxColour);
}

// Off the screen reads 0.
inline unsigned getpixel(int x, int y) {
  const pc::GraphicsState& g = pc::display().graphics;
  if (unsigned(x) < unsigned(g.width) && unsigned(y) < unsigned(g.height) && g.open)
    return unsigned(g.pixels.data()[std::size_t(y) * unsigned(g.width) + unsigned(x)]);
  return 0;
}

// For loops that draw many pixels of a row: the mode and the row are checked once, when the
// row is taken, and each pixel then costs one compare of its column. The same pixels as
// putpixel and getpixel, valid until the mode is opened or closed again.
struct PixelRow {
  pc::Pixel* pixels;
  unsigned width;  // 0 for a row off the screen
  int mask;
  // As putpixel(x, this row, colour).
  void put(int x, int colour) const {
    if (unsigned(x) < width) pixels[x] = pc::Pixel(colour & mask);
  }
  // As put() for columns x, x + step, ... count of them: when the first and the last are on
  // the row, so is every one between, and none is checked again.
  void putEvery(int x, int step, int count, int colour) const {
    if (count <= 0) return;
    if (unsigned(x) < width && unsigned(x + (count - 1) * step) < width) {
      const auto pixel = pc::Pixel(colour & mask);
      for (int k = 0; k < count; ++k, x += step) pixels[x] = pixel;
    } else {
      for (int k = 0; k < count; ++k, x += step) put(x, colour);
    }
  }
  // As getpixel(x, this row).
  unsigned get(int x) const { return unsigned(x) < width ? unsigned(pixels[x]) : 0; }
};

// The open mode's rows; with no mode open, every row is off the screen.
struct PixelRows {
  pc::Pixel* pixels;
  unsigned width;
  unsigned height;
  int mask;
  PixelRow row(int y) const {
    if (unsigned(y) < height) return {pixels + std::size_t(y) * width, width, mask};
    return {pixels, 0, mask};
  }
};

inline PixelRows pixelrows() {
  pc::GraphicsState& g = pc::display().graphics;
  if (!g.open) return {g.pixels.data(), 0, 0, g.maxColour};
  return {g.pixels.data(), unsigned(g.width), unsigned(g.height), g.maxColour};
}

}  // namespace zelvane
