#pragma once
// The same-draws floor: the random draws and pixel writes of the dot field and the letters as
// a plain loop over a byte array, the generator in a local, no services between. What drawing
// the picture costs at the least; the benchmarks read the program's figures against it.
#include <cstdint>
#include <vector>

#include "program/records.h"

namespace zelvane::bench {

struct FloorScene {
  int width = 0;
  int height = 0;
  std::uint8_t maxColour = 0;
  int period = 0;
  int dots = 0;
  std::uint32_t seed = 0;
  bool crossEyed = false;
  // Slots 0 to 2 as the program would embed them; a blank slot draws nothing.
  bool blank[3] = {true, true, true};
  GlyphBitmap letters[3] = {};
  int anchorX[3] = {};
  int anchorY[3] = {};
};

// The scene of the program's picture as it stands after drawBackground: mode, layout, seed,
// the letters loaded for the current choice.
FloorScene sceneOfProgram(std::uint32_t seed);

// The field's dots alone, on pixels cleared to 0 by the caller. Returns the generator's state.
std::uint32_t floorField(const FloorScene& scene, std::uint8_t* pixels);
// One slot's letter over the field, continuing the generator from state. Returns the state.
std::uint32_t floorLetter(const FloorScene& scene, int slot, std::uint32_t state,
                          std::uint8_t* pixels);
// The clear of the mode, the field, slots 2, 1, 0 and the clear of the bottom band.
void floorPicture(const FloorScene& scene, std::vector<std::uint8_t>& pixels);

// Whether pixels hold the open mode's dot area, rows 14 to maxY - 14, byte for byte.
bool sameDotRows(const std::vector<std::uint8_t>& pixels);

}  // namespace zelvane::bench
