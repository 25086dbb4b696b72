/*
 * Runs the letter dialog, glyph loading and drawing in an endless round, with data passed on
 * through the shared records. openGraphics must precede drawPicture, which places everything by
 * screenMetrics, and drawBackground must precede the letters, which read stereoLayout. Each round
 * closes graphics before the dialog needs the text screen again.
 */
#include "program/main_loop.h"

#include "pc/console.h"
#include "pc/graphics.h"
#include "program/glyphs/glyph_file.h"
#include "program/records.h"
#include "program/screens/letter_entry.h"
#include "program/screens/title.h"
#include "program/stereo/background.h"
#include "program/stereo/embedding.h"

namespace zelvane {

void runMainLoop() {
  showTitleScreen();
  for (;;) {
    enterLetters();
    // Needed every round, even for the same letters: embedLetter clears the bits it draws.
    loadGlyphs();
    openGraphics(0, 0);
    drawPicture();
    // Keys typed while drawing must not end the prompt before it is seen.
    while (kbhit()) getch();
    showDonePrompt();
    getch();
    closegraph();
  }
}

void drawPicture() {
  drawBackground();
  // Rightmost letter first: each letter re-draws every strip to its left.
  embedLetter(2);
  embedLetter(1);
  embedLetter(0);
  // Wipes the "... Working ..." message too; with maxY 479 this clears rows 466 to 479.
  setfillstyle(SOLID_FILL, 0);
  bar(0, screenMetrics.maxY - (kBandRows - 1), screenMetrics.maxX, screenMetrics.maxY);
}

void showDonePrompt() {
  // 136 is half the text's width: 34 characters of 8 pixels.
  outtextxy(screenMetrics.maxX / 2 - 136, screenMetrics.maxY - 12,
            "Done ... Press Any Key to Continue");
}

void openGraphics(std::int16_t driver, std::int16_t mode) {
  registerbgidriver(BuiltinDriver::ATT);
  registerbgidriver(BuiltinDriver::CGA);
  registerbgidriver(BuiltinDriver::EGAVGA);
  registerbgidriver(BuiltinDriver::HERC);
  registerbgidriver(BuiltinDriver::IBM8514);
  int requestedDriver = driver;
  int requestedMode = mode;
  initgraph(&requestedDriver, &requestedMode, ".");
  const int code = graphresult();
  if (code != grOk) {
    cprintf("Graphics Error: %s\n\r", grapherrormsg(code));
    cprintf("Press any key to halt:");
    getch();
    exit(1);
  }
  screenMetrics.maxX = std::int16_t(getmaxx());
  screenMetrics.maxY = std::int16_t(getmaxy());
  screenMetrics.maxColour = std::int16_t(getmaxcolor());
}

}  // namespace zelvane
