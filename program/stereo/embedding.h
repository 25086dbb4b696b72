#pragma once
#include <cstdint>

namespace zelvane {

// Hides the letter of slot 0, 1 or 2 in the field on the screen, so that across its pixels
// the pattern repeats at period - 5 (period + 5 with viewingChoice.crossEyed), and consumes
// the slot's bitmap. A blank slot draws nothing. Call for slot 2, then 1, then 0, after
// drawBackground.
void embedLetter(std::int16_t slot);

}  // namespace zelvane
