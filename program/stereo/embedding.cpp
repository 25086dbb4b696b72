#include "program/stereo/embedding.h"

#include <algorithm>

#include "pc/clib.h"
#include "pc/graphics.h"
#include "program/records.h"
#include "program/stereo/background.h"
#include "program/stereo/geometry.h"

namespace zelvane {

void embedLetter(std::int16_t slot) {
  const auto periodWhole = static_cast<std::int16_t>(stereoLayout.period);
  if (letterChoice.slots[slot] == ' ') return;

  GlyphBitmap& bitmap = glyphBitmaps[slot];
  const std::int16_t ax = stereoLayout.anchorX[slot];
  const std::int16_t ay = stereoLayout.anchorY[slot];
  const std::int16_t maxColour = screenMetrics.maxColour;
  const std::int16_t fieldEnd = kStripCount * periodWhole;

  // Every row visits the same columns, so what depends on the column alone is worked out
  // once: the column each samples, c % P, and how many of the copies l = c, c - P, ... pass
  // the tests l >= 0 (the new colour at l) and l >= -5 (the sampled one at l + 5).
  constexpr int kColumns = 8 * kGlyphRowBytes;
  std::int16_t sampleColumn[kColumns];
  std::int16_t freshCopies[kColumns];
  std::int16_t sampledCopies[kColumns];
  const auto copiesFrom = [periodWhole](int x) {
    return static_cast<std::int16_t>(x < 0 ? 0 : std::min(x / periodWhole + 1, int(kStripCount)));
  };
  for (int k = 0; k < kColumns; ++k) {
    sampleColumn[k] = static_cast<std::int16_t>((ax + k) % periodWhole);
    freshCopies[k] = copiesFrom(ax + k);
    sampledCopies[k] = copiesFrom(ax + k + kLetterShift);
  }

  const PixelRows screen = pixelrows();
  const bool crossEyed = viewingChoice.crossEyed;
  withRandomDraws([&](auto& draws) {
    for (std::int16_t i = 0; i < kGlyphRows; ++i) {
      const PixelRow row = screen.row(ay + i);
      // Right to left, so a letter wider than a period samples its own copies whole.
      for (std::int16_t n = kGlyphRowBytes - 1; n >= 1; --n) {
        // Eight shifts right, one a bit examined, leave the byte 0.
        unsigned bits = bitmap.rows[i][n];
        bitmap.rows[i][n] = 0;
        for (std::int16_t c = 8 * n + ax - 1; bits != 0; --c, bits >>= 1) {
          if ((bits & 1) == 0) continue;
          auto sampled = static_cast<std::int16_t>(row.get(sampleColumn[c - ax]));
          const auto fresh = static_cast<std::int16_t>(randomBelow(2, draws) * maxColour);
          if (crossEyed) {
            // Crossed eyes fuse c + 5 with the column P + 5 to its right, which the
            // right-to-left visit has already settled; past the field there is none.
            const std::int16_t partner = c + 2 * kLetterShift + periodWhole;
            sampled = partner < fieldEnd ? static_cast<std::int16_t>(row.get(partner)) : fresh;
          }
          // The copies at l = c, c - P, ...: the period is whole, so the float difference is
          // this exact subtraction. The new colours at l and the sampled ones at l + 5 never
          // meet, P being over 5, so writing all of the one and then the other changes nothing.
          row.putEvery(c, -periodWhole, freshCopies[c - ax], fresh);
          row.putEvery(c + kLetterShift, -periodWhole, sampledCopies[c - ax], sampled);
        }
      }
    }
  });
}

}  // namespace zelvane
