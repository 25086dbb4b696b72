/*
 * Lays the random dot field that the letters are later hidden in. Each dot gets a random place in
 * the first strip and is repeated one period apart across the others. The period also sets the
 * guide marks, the dot count and the letter anchors, and reaches embedLetter through stereoLayout.
 */
#include "program/stereo/background.h"

#include <cmath>

#include "pc/clib.h"
#include "pc/graphics.h"
#include "program/records.h"

namespace zelvane {

void seedFromClock() {
  srand(static_cast<std::uint16_t>(time(nullptr)));
}

void drawBackground() {
  const std::int16_t maxX = screenMetrics.maxX;
  const std::int16_t maxY = screenMetrics.maxY;
  const std::int16_t maxColour = screenMetrics.maxColour;

  seedFromClock();
  outtextxy(maxX / 2 - 60, maxY - 12, "... Working ...");

  // The integer division comes before the cast and keeps the period whole: 639 / 6 gives 106.
  stereoLayout.period = static_cast<float>(maxX / kStripCount);
  const double period = stereoLayout.period;

  setcolor(maxColour);
  setfillstyle(SOLID_FILL, maxColour);
  // Both sums have the same parity, so the marks stay exactly one period apart.
  fillellipse(static_cast<std::int16_t>((maxX - period) / 2.0), 7, 3, 3);
  fillellipse(static_cast<std::int16_t>((maxX + period) / 2.0), 7, 3, 3);

  const auto dots = static_cast<std::int16_t>(maxY * period / 1.9);
  const auto periodWhole = static_cast<std::int16_t>(period);
  // With maxY 479 this is 452 rows, so dots fall on rows 14 to 465, between the bands.
  const auto dotRows = static_cast<std::int16_t>(maxY - 2 * kBandRows + 1);
  const PixelRows screen = pixelrows();
  withRandomDraws([=](auto& draws) {
    for (std::int16_t dot = 0; dot < dots; ++dot) {
      const int e = randomBelow(periodWhole, draws);
      const PixelRow row = screen.row(randomBelow(dotRows, draws) + kBandRows);
      // Strip by strip; the period is whole, so strip * P + e is exact in integers.
      row.putEvery(e, periodWhole, kStripCount, maxColour);
    }
  });

  const std::int16_t half = maxX / 2;
  // With maxX 639 and period 106 the three anchors are -15, 174 and 363, so the first can lie left
  // of the screen.
  stereoLayout.anchorX[0] = static_cast<std::int16_t>(half - 5 - 276 - period / 2);
  stereoLayout.anchorX[1] = static_cast<std::int16_t>(half - 92 - period / 2);
  stereoLayout.anchorX[2] = static_cast<std::int16_t>(half + 92 + 5 - period / 2);
  stereoLayout.anchorY[0] = 72;
  stereoLayout.anchorY[1] = maxY / 2 - 77;
  stereoLayout.anchorY[2] = maxY - 234;
}

}  // namespace zelvane
