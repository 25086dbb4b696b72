#pragma once
// What stays of the text screen once the device that showed it has gone.
#include <string>

#include "pc/display.h"

namespace zelvane::frontends::pixels {

// Rows 1 to the cursor's row, trailing blanks cut, each as a UTF-8 line ending in "\n": what
// the exit screen or a failure message left, for the terminal that started the program.
std::string finalScreenText(const pc::TextScreen& text);

}  // namespace zelvane::frontends::pixels
