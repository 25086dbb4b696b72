#pragma once
#include <cstdint>

namespace zelvane {

// The program: the title screen once, then one picture after another. Ends only through
// exit(1) in the letter dialog, the glyph file or the graphics open.
[[noreturn]] void runMainLoop();

// One picture on the open mode: the dot field, the letters in it, and the message band below
// cleared for the prompt.
void drawPicture();
// The prompt that ends a picture, in the cleared band.
void showDonePrompt();

// Registers the built-in drivers, opens graphics (driver 0 detects) and sets screenMetrics.
// A failed open shows its message, waits for a key and ends the program.
void openGraphics(std::int16_t driver, std::int16_t mode);

}  // namespace zelvane
