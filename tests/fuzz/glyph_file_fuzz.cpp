// The glyph file reader on any file and any three letters or blanks the dialog can give: each
// slot's bitmap is the record the file holds for it, or stays as it was where the file has none.
#include <cstdlib>
#include <cstring>

#include "pc/library_hooks.h"
#include "program/glyphs/glyph_file.h"
#include "program/records.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const zelvane::tests::fuzz::InputFile file(data + 3, size - 3, ".dat");
  zelvane::pc::redirectFile("zlvv1.dat", file.path());
  char letters[3];
  for (int slot = 0; slot < 3; ++slot) {
    letters[slot] = data[slot] % 27 == 26 ? ' ' : char('A' + data[slot] % 27);
    zelvane::letterChoice.slots[slot] = std::uint8_t(letters[slot]);
    std::memset(&zelvane::glyphBitmaps[slot], 0xA5, sizeof zelvane::glyphBitmaps[slot]);
  }
  zelvane::loadGlyphs();
  const std::size_t fileBytes = size - 3;
  for (int slot = 0; slot < 3; ++slot) {
    const char character = letters[slot];
    const auto* bitmap = reinterpret_cast<const std::uint8_t*>(&zelvane::glyphBitmaps[slot]);
    const long offset = (long{character} - 65) * long{zelvane::kGlyphRecordBytes};
    for (std::size_t i = 0; i < sizeof zelvane::glyphBitmaps[slot]; ++i) {
      const bool inFile = character != ' ' && std::size_t(offset) + i < fileBytes;
      const std::uint8_t expected = inFile ? data[3 + std::size_t(offset) + i] : 0xA5;
      if (bitmap[i] != expected) std::abort();
    }
  }
  zelvane::pc::redirectFile("zlvv1.dat", "");
  return 0;
}
