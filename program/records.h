#pragma once
// The program-wide records. They live for the whole run; each has one writer.
#include <cstdint>

namespace zelvane {

// Written by the letter dialog: each slot 32 (no letter here) or a capital 65 to 90.
struct LetterChoice {
  std::uint8_t slots[3];
};

inline constexpr int kGlyphRows = 174;
inline constexpr int kGlyphRowBytes = 23;
inline constexpr int kGlyphRecordBytes = kGlyphRows * kGlyphRowBytes;  // one letter in the file
inline constexpr int kGlyphCount = 26;                                 // A to Z, in order

// One letter, 174 rows of 23 bytes, bit 7 leftmost; bytes 1 to 22 of a row are drawn.
struct GlyphBitmap {
  std::uint8_t rows[kGlyphRows][kGlyphRowBytes];
};
static_assert(sizeof(GlyphBitmap) == kGlyphRecordBytes && kGlyphRecordBytes == 4002);

// Written after every graphics open.
struct ScreenMetrics {
  std::int16_t maxX;
  std::int16_t maxY;
  std::int16_t maxColour;
};

// Strips of the field, for the whole run.
inline constexpr std::int16_t kStripCount = 6;

// Written by the background field, read by the letter embedding.
struct StereoLayout {
  float period;  // always a whole number
  std::int16_t anchorX[3];
  std::int16_t anchorY[3];
  std::int16_t stripCount;  // kStripCount
};

// How the picture is meant to be viewed; set by the host before runMainLoop. Without a
// choice the letters stand in front for eyes that look through the screen.
struct ViewingChoice {
  bool crossEyed;  // the letters in front for crossed eyes instead
};

extern LetterChoice letterChoice;
extern GlyphBitmap glyphBitmaps[3];
extern ScreenMetrics screenMetrics;
extern StereoLayout stereoLayout;
extern ViewingChoice viewingChoice;

// The records as the program starts: blanks, zero bitmaps, six strips. For hosts that run the
// program more than once in one process. The viewing choice is the host's and stays.
void resetRecords();

}  // namespace zelvane
