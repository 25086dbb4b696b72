#include "stereo/embedding.h"

#include "common/records.h"
#include "pc/graphics.h"
#include "stereo/background.h"

namespace zelvane {

void embedLetter(std::int16_t slot) {
  const auto periodWhole = static_cast<std::int16_t>(stereoLayout.period);
  if (letterChoice.slots[slot] == ' ') return;

  GlyphBitmap& bitmap = glyphBitmaps[slot];
  const std::int16_t ax = stereoLayout.anchorX[slot];
  const std::int16_t ay = stereoLayout.anchorY[slot];
  const std::int16_t maxColour = screenMetrics.maxColour;

  // Every row visits the same columns: the one each samples, c % P, worked out once.
  std::int16_t sampleColumn[8 * kGlyphRowBytes];
  for (int k = 0; k < 8 * kGlyphRowBytes; ++k)
    sampleColumn[k] = static_cast<std::int16_t>((ax + k) % periodWhole);

  for (std::int16_t i = 0; i < kGlyphRows; ++i) {
    const std::int16_t y = ay + i;
    // Right to left, so a letter wider than a period samples its own copies whole.
    for (std::int16_t n = kGlyphRowBytes - 1; n >= 1; --n) {
      std::int16_t c = 8 * n + ax;
      std::uint8_t& bits = bitmap.rows[i][n];
      for (int pass = 0; pass < 8; ++pass) {
        --c;
        if (bits & 1) {
          auto sampled = static_cast<std::int16_t>(getpixel(sampleColumn[c - ax], y));
          const auto fresh = static_cast<std::int16_t>(randomBelow(2) * maxColour);
          if (viewingChoice.crossEyed) {
            // Crossed eyes fuse c + 5 with the column P + 5 to its right, which the
            // right-to-left visit has already settled; past the field there is none.
            const std::int16_t partner = c + 10 + periodWhole;
            sampled = partner < stereoLayout.stripCount * periodWhole
                          ? static_cast<std::int16_t>(getpixel(partner, y))
                          : fresh;
          }
          std::int16_t l = c;
          for (std::int16_t strip = 0; strip < stereoLayout.stripCount; ++strip) {
            if (l >= 0) putpixel(l, y, fresh);
            if (l >= -5) putpixel(l + 5, y, sampled);
            // The period is whole: the float difference is this exact subtraction.
            l -= periodWhole;
          }
        }
        bits >>= 1;
      }
    }
  }
}

}  // namespace zelvane
