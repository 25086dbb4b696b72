/*
 * Fetches the chosen letters' bitmaps from fixed-size records in a data file, seeking straight to
 * each one by its letter.
 */
#include "program/glyphs/glyph_file.h"

#include <cstdint>

#include "pc/clib.h"
#include "pc/console.h"
#include "program/records.h"

namespace zelvane {

void loadGlyphs() {
  FILE* file = fopen("zlvv1.dat", "rb");
  if (file == nullptr) {
    cprintf("Cannot open data file: zlvv1.dat\r\n");
    cprintf("Please make sure it is in the current directory\n\r\r");
    exit(1);
  }
  for (int slot = 0; slot < 3; ++slot) {
    const auto character = static_cast<std::int8_t>(letterChoice.slots[slot]);
    if (character == ' ') continue;
    // Records from R on lie beyond 16 bits.
    const std::int32_t offset = (std::int32_t{character} - 65) * kGlyphRecordBytes;
    // For 'C' the offset is (67 - 65) * 4002 = 8004, the start of the third record.
    fseek(file, offset, SEEK_SET);
    fread(&glyphBitmaps[slot], kGlyphRecordBytes, 1, file);
  }
  fclose(file);
}

}  // namespace zelvane
