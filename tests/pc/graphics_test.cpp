/*
 * Exercises the graphics calls from opening a mode to drawing in it, and checks the results
 * through getpixel and the display's colour numbers. Most tests register the built-in drivers,
 * open a mode with the fixture's detect, and then draw. Opening also resets the screen and the
 * drawing state, which tests that open a mode repeatedly depend on. Coordinates count from 0, and
 * drawing outside the screen is dropped.
 */
#include "pc/graphics.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/harness.h"

namespace zelvane::tests {
namespace {

class Graphics : public Machine {
 protected:
  // Must run before detect for a built-in driver to open; an unregistered one is looked for as a
  // file in the current folder.
  void registerAll() {
    for (BuiltinDriver d : {BuiltinDriver::ATT, BuiltinDriver::CGA, BuiltinDriver::EGAVGA,
                            BuiltinDriver::HERC, BuiltinDriver::IBM8514})
      registerbgidriver(d);
  }
  // Opens the mode chosen for the adapter and keeps the driver and mode that initgraph wrote back.
  // It returns graphresult(), which also clears the result, so a test that asks again afterwards
  // gets grOk.
  int detect(Adapter adapter) {
    frontEnd.setAdapter(adapter);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, ".");
    detectedDriver = driver;
    detectedMode = mode;
    return graphresult();
  }
  int detectedDriver = 0;
  int detectedMode = 0;
};

// What opening must give for one adapter. The maxima are inclusive: maxX 639 means 640 columns,
// and maxColour 15 means 16 colours.
struct ModeRow {
  Adapter adapter;
  int driver, mode, maxX, maxY, maxColour;
};

TEST_F(Graphics, AutodetectionOpensTheAdaptersMode) {
  const ModeRow rows[] = {
      {Adapter::CGA, CGA, 4, 639, 199, 1},           {Adapter::MCGA, MCGA, 5, 639, 479, 1},
      {Adapter::EGAMono, EGAMONO, 3, 639, 349, 3},   {Adapter::EGA64, EGA64, 0, 639, 199, 15},
      {Adapter::VGA, VGA, 2, 639, 479, 15},          {Adapter::EGA, EGA, 1, 639, 349, 15},
      {Adapter::Hercules, HERCMONO, 0, 719, 347, 1},
  };
  registerAll();
  for (const ModeRow& r : rows) {
    SCOPED_TRACE(r.driver);
    ASSERT_EQ(detect(r.adapter), grOk);
    EXPECT_EQ(detectedDriver, r.driver);
    EXPECT_EQ(detectedMode, r.mode);
    EXPECT_EQ(getmaxx(), r.maxX);
    EXPECT_EQ(getmaxy(), r.maxY);
    EXPECT_EQ(getmaxcolor(), r.maxColour);
    EXPECT_EQ(int(modePalette(r.adapter).size()), r.maxColour + 1);
    // The state right after opening: all black, drawing and fill in maxColour, solid.
    const auto& g = display().graphics;
    // As many zeros as there are pixels means a black screen; for VGA that is 640 * 480 = 307200.
    EXPECT_EQ(std::ranges::count(g.colourNumbers(), 0), (r.maxX + 1) * (r.maxY + 1));
    EXPECT_EQ(g.drawColour, r.maxColour);
    EXPECT_EQ(g.fillColour, r.maxColour);
    EXPECT_EQ(g.fillPattern, SOLID_FILL);
    // A lit pixel is left behind on purpose, so that a later row would notice an open that did not
    // clear the screen.
    putpixel(5, 5, r.maxColour);
    closegraph();
    EXPECT_FALSE(display().graphics.open);
  }
}

TEST_F(Graphics, OpenFailuresGiveTheirCodeAndMessage) {
  TempFolder folder;
  registerAll();
  EXPECT_EQ(detect(Adapter::None), grNotDetected);
  EXPECT_STREQ(grapherrormsg(grNotDetected), "Graphics hardware not detected");

  // No built-in driver serves this adapter even after registerAll, so the open goes on to the
  // driver file.
  EXPECT_EQ(detect(Adapter::PC3270), grFileNotFound);
  EXPECT_STREQ(grapherrormsg(grFileNotFound), "Device driver file not found (PC3270.BGI)");

  // The file now exists but its content is not accepted, which moves the error from not found to
  // invalid.
  folder.write("PC3270.BGI", {'p', 'k', 0x08, 0x08});
  EXPECT_EQ(detect(Adapter::PC3270), grInvalidDriver);
  EXPECT_STREQ(grapherrormsg(grInvalidDriver), "Invalid device driver file (PC3270.BGI)");

  std::filesystem::remove(folder.path() / "PC3270.BGI");
  // A folder of that name is an I/O error, unlike the pipe further down, which counts as not
  // found.
  std::filesystem::create_directory(folder.path() / "PC3270.BGI");
  EXPECT_EQ(detect(Adapter::PC3270), grIOerror);
  EXPECT_STREQ(grapherrormsg(grIOerror), "Graphics I/O error");

  // A pipe is no driver file, and must not hang the open.
  const HangGuard guard(10);
  std::filesystem::remove(folder.path() / "PC3270.BGI");
  ASSERT_EQ(::mkfifo("PC3270.BGI", 0600), 0);
  EXPECT_EQ(detect(Adapter::PC3270), grFileNotFound);
  EXPECT_STREQ(grapherrormsg(grFileNotFound), "Device driver file not found (PC3270.BGI)");

  EXPECT_FALSE(display().graphics.open);
}

TEST_F(Graphics, AnUnregisteredDriverIsLookedForAsAFile) {
  TempFolder folder;
  EXPECT_EQ(detect(Adapter::VGA), grFileNotFound);
  EXPECT_STREQ(grapherrormsg(grFileNotFound), "Device driver file not found (EGAVGA.BGI)");
  // Registering is enough to make the same open succeed, with no file added to the folder.
  registerbgidriver(BuiltinDriver::EGAVGA);
  EXPECT_EQ(detect(Adapter::VGA), grOk);
}

TEST_F(Graphics, ResultIsClearedByReadingIt) {
  registerAll();
  detect(Adapter::None);
  // Set by hand because detect has already read, and so cleared, the result of its own open.
  display().graphics.result = grNotDetected;
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_EQ(graphresult(), grOk);
}

TEST_F(Graphics, ErrorMessagesForOtherCodesShowTheUnsignedCode) {
  EXPECT_STREQ(grapherrormsg(grNoLoadMem), "Not enough memory to load driver");
  EXPECT_STREQ(grapherrormsg(7), "Graphics error (7)");
  // The code is shown as an unsigned 16-bit number: 65536 - 20 = 65516.
  EXPECT_STREQ(grapherrormsg(-20), "Graphics error (65516)");
}

TEST_F(Graphics, PixelsOffTheScreenAreNotDrawnAndReadAsZero) {
  registerAll();
  ASSERT_EQ(detect(Adapter::VGA), grOk);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-15, 100}, {700, 700}}) {
    putpixel(x, y, 15);
    EXPECT_EQ(getpixel(x, y), 0u);
  }
  // Counting the whole screen also catches a pixel that landed elsewhere: without a clip, column
  // 640 of row 0 would be column 0 of row 1 in a row-by-row buffer.
  EXPECT_EQ(std::ranges::count(display().graphics.colourNumbers(), 0), 640 * 480);
  putpixel(639, 479, 9);
  EXPECT_EQ(getpixel(639, 479), 9u);
}

// The row services are the pixel services with the clip worked out once: the same pixels
// for every run, on the screen, across its edges, off it, and with no mode open.
TEST_F(Graphics, RowServicesDrawAndReadExactlyAsThePixelServices) {
  // Up to count pixels in row y, at x, x + step, x + 2 * step and so on; a count of zero or less
  // draws nothing.
  struct Run {
    int y, x, step, count;
  };
  // Among these, 530 by -106 ends exactly on column 0, 600 by 20 leaves the screen after 600 and
  // 620, 650 by -106 enters it at 544, and -20 by 5 enters it at 0 on its fifth pixel.
  const Run runs[] = {
      {100, 3, 106, 6},    {14, 0, 106, 6},    {465, 105, 106, 6}, {200, 530, -106, 6},
      {200, 20, -106, 6},  {200, -5, -106, 6}, {200, 600, 20, 6},  {200, 650, -106, 6},
      {-1, 10, 106, 6},    {480, 10, 106, 6},  {300, 7, 1, 0},     {300, 7, 1, -3},
      {479, 639, -1, 640}, {0, 0, 1, 640},     {250, -20, 5, 9},
  };
  registerAll();
  for (const Run& run : runs) {
    SCOPED_TRACE("row " + std::to_string(run.y) + " from " + std::to_string(run.x) + " step " +
                 std::to_string(run.step) + " count " + std::to_string(run.count));
    ASSERT_EQ(detect(Adapter::VGA), grOk);
    for (int k = 0, x = run.x; k < run.count; ++k, x += run.step) putpixel(x, run.y, 0x1B);
    // A copy, since the next open clears the screen that these colour numbers come from.
    const std::vector<std::uint8_t> expected(display().graphics.colourNumbers().begin(),
                                             display().graphics.colourNumbers().end());
    ASSERT_EQ(detect(Adapter::VGA), grOk);
    pixelrows().row(run.y).putEvery(run.x, run.step, run.count, 0x1B);
    ASSERT_TRUE(std::ranges::equal(display().graphics.colourNumbers(), expected));
    // And one pixel at a time, read back at and around the run's ends.
    ASSERT_EQ(detect(Adapter::VGA), grOk);
    // The row is taken after the mode is opened again, so that it belongs to the current screen.
    const PixelRow row = pixelrows().row(run.y);
    for (int k = 0, x = run.x; k < run.count; ++k, x += run.step) row.put(x, 0x1B);
    ASSERT_TRUE(std::ranges::equal(display().graphics.colourNumbers(), expected));
    // Looks at the start and both its neighbours, the run's last column, and the first column
    // beyond each edge of the screen.
    for (int x : {run.x - 1, run.x, run.x + 1, run.x + run.step * (run.count - 1), -1, 640})
      EXPECT_EQ(row.get(x), getpixel(x, run.y)) << "column " << x;
  }
  closegraph();
  // A row may be asked for with no mode open: it has width 0, ignores writes and reads as 0.
  const PixelRow closed = pixelrows().row(0);
  closed.putEvery(0, 1, 10, 15);
  closed.put(0, 15);
  EXPECT_EQ(closed.get(0), 0u);
  EXPECT_EQ(closed.width, 0u);
}

TEST_F(Graphics, BarFillsEdgesIncludedAndClips) {
  registerAll();
  ASSERT_EQ(detect(Adapter::VGA), grOk);
  setfillstyle(SOLID_FILL, 4);
  // Only columns 0 to 10 and rows 470 to 479 of this bar are on the screen, so the checks below
  // probe its corners and the pixels just outside.
  bar(-3, 470, 10, 500);
  EXPECT_EQ(getpixel(0, 470), 4u);
  EXPECT_EQ(getpixel(10, 479), 4u);
  EXPECT_EQ(getpixel(11, 475), 0u);
  EXPECT_EQ(getpixel(5, 469), 0u);
  // Colour 0 is painted like the others, so a bar can erase.
  setfillstyle(SOLID_FILL, 0);
  bar(0, 470, 10, 479);
  EXPECT_EQ(getpixel(5, 475), 0u);
}

TEST_F(Graphics, FilledEllipseOfRadiusThreeIsASymmetricDisc) {
  registerAll();
  ASSERT_EQ(detect(Adapter::VGA), grOk);
  fillellipse(20, 7, 3, 3);
  int lit = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 10; x < 31; ++x) {
      if (getpixel(x, y) == 0) continue;
      ++lit;
      EXPECT_LE(std::abs(x - 20), 3);
      EXPECT_LE(std::abs(y - 7), 3);
      // Reflecting about the centre (20, 7) takes x to 40 - x and y to 14 - y.
      EXPECT_EQ(getpixel(40 - x, y), 15u);  // mirror left-right
      EXPECT_EQ(getpixel(x, 14 - y), 15u);  // mirror top-bottom
    }
  for (int d = -3; d <= 3; ++d) {
    EXPECT_EQ(getpixel(20 + d, 7), 15u);  // the widest row spans the diameter
    EXPECT_EQ(getpixel(20, 7 + d), 15u);
  }
  EXPECT_GT(lit, 25);
  // 49 would be the full 7 by 7 square around the centre.
  EXPECT_LT(lit, 49);  // rounded, not a square
}

TEST_F(Graphics, TextIsDrawnInTheDrawingColourFromItsTopLeftCorner) {
  registerAll();
  ASSERT_EQ(detect(Adapter::VGA), grOk);
  setcolor(12);
  // The same letter twice, so that the two cells can be compared pixel by pixel.
  outtextxy(100, 50, "ZZ");
  int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
  for (int y = 40; y < 70; ++y)
    for (int x = 90; x < 130; ++x) {
      const unsigned colour = getpixel(x, y);
      if (colour == 0) continue;
      EXPECT_EQ(colour, 12u);
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  // Two 8 by 8 cells from (100, 50) cover columns 100 to 115 and rows 50 to 57.
  EXPECT_GE(minX, 100);
  EXPECT_LE(maxX, 115);
  EXPECT_GE(minY, 50);
  EXPECT_LE(maxY, 57);
  // The second character is the first one moved 8 pixels right.
  for (int y = 50; y < 58; ++y)
    for (int x = 100; x < 108; ++x) EXPECT_EQ(getpixel(x, y), getpixel(x + 8, y));
}

}  // namespace
}  // namespace zelvane::tests
