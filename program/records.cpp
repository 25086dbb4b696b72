/*
 * Holds the records that the dialog, the loader and the drawing share, with their starting values.
 */
#include "program/records.h"

namespace zelvane {

LetterChoice letterChoice = {{' ', ' ', ' '}};
GlyphBitmap glyphBitmaps[3] = {};
ScreenMetrics screenMetrics = {};
StereoLayout stereoLayout = {0.0f, {}, {}, kStripCount};
ViewingChoice viewingChoice = {false};

void resetRecords() {
  letterChoice = {{' ', ' ', ' '}};
  for (GlyphBitmap& bitmap : glyphBitmaps) bitmap = {};
  screenMetrics = {};
  // stripCount is set here because drawBackground fills in only the period and the anchors.
  stereoLayout = {0.0f, {}, {}, kStripCount};
}

}  // namespace zelvane
