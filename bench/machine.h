#pragma once
// The program's machine for the benchmarks: the headless front end, the clock stopped at
// 4711, the glyphs of three letters loaded from the real file.
#include <cstring>

#include "pc/graphics.h"
#include "pc/headless.h"
#include "pc/host.h"
#include "pc/library_hooks.h"
#include "program/glyphs/glyph_file.h"
#include "program/records.h"

namespace zelvane::bench {

using pc::Adapter;

constexpr std::uint32_t kSeed = 4711;

// A machine with the clock stopped and the glyphs of `letters` loaded from the real file.
class Machine {
 public:
  explicit Machine(Adapter adapter, const char* letters = "MWB") : frontEnd_(adapter) {
    pc::resetDisplay();
    resetRecords();
    pc::setFrontEnd(&frontEnd_);
    pc::setClock([] { return std::int32_t(kSeed); });
    pc::redirectFile("zlvv1.dat", ZELVANE_GLYPH_FILE);
    std::memcpy(letterChoice.slots, letters, 3);
    loadGlyphs();
    std::memcpy(loaded_, glyphBitmaps, sizeof loaded_);
  }
  ~Machine() {
    closegraph();
    pc::redirectFile("zlvv1.dat", "");
    pc::setClock(nullptr);
    pc::setFrontEnd(nullptr);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // embedLetter uses its bitmap up; the program loads it afresh for every picture.
  void restoreGlyphs() { std::memcpy(glyphBitmaps, loaded_, sizeof loaded_); }

 private:
  pc::HeadlessFrontEnd frontEnd_;
  GlyphBitmap loaded_[3];
};

}  // namespace zelvane::bench
