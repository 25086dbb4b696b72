#pragma once
// The shape of Zelvane's stereograms, for the program that draws them and for what reads them
// back: the field repeats in kStripCount vertical strips (common/records.h), and a letter's dots
// repeat five pixels nearer (or, for crossed eyes, farther).
#include "program/records.h"

namespace zelvane {

inline constexpr int kLetterShift = 5;

// The strip period of a screen whose last column is maxX (getmaxx()).
constexpr int stripPeriod(int maxX) {
  return maxX / kStripCount;
}

}  // namespace zelvane
