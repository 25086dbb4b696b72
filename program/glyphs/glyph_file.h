#pragma once

namespace zelvane {

// Reads the bitmap of every non-blank slot of letterChoice from "zlvv1.dat" in the current
// directory into that slot's glyphBitmaps buffer. A file that cannot be opened ends the
// program with a message; a short file leaves what it could not supply untouched.
void loadGlyphs();

}  // namespace zelvane
