#pragma once
// The size of the mode each adapter's autodetection opens, for hosts that meet pictures of
// those modes outside a running program.
#include <optional>

#include "pc/display.h"

namespace zelvane::pc {

struct ModeSize {
  int width;
  int height;
};

// None for an adapter without graphics, and for the 3270 PC, whose driver file would decide.
std::optional<ModeSize> detectedModeSize(Adapter adapter);

}  // namespace zelvane::pc
