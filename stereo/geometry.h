#pragma once
// The shape of Zelvane's stereograms, for the program that draws them and for what reads them
// back: the field repeats in six vertical strips, and a letter's dots repeat five pixels
// nearer (or, for crossed eyes, farther).
namespace zelvane {

inline constexpr int kStripCount = 6;
inline constexpr int kLetterShift = 5;

// The strip period of a screen whose last column is maxX (getmaxx()).
constexpr int stripPeriod(int maxX) {
  return maxX / kStripCount;
}

}  // namespace zelvane
