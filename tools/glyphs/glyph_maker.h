#pragma once
// Builds the stereogram glyph file from an outline font: 26 records, A to Z, each 174 rows of
// 23 bytes, bit 7 the leftmost pixel. Only columns 8..183 are ever drawn, so byte 0 of every
// row stays zero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "files/atomic_file.h"
#include "program/records.h"

namespace zelvane::tools {

inline constexpr int kGlyphFileBytes = kGlyphRecordBytes * kGlyphCount;  // 104052
// The drawn box within a record, in glyph pixels.
inline constexpr int kBoxLeft = 8;
inline constexpr int kBoxWidth = 176;
inline constexpr int kBoxHeight = kGlyphRows;

inline constexpr const char* kDefaultFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Renders A to Z from the font into `out` (resized to kGlyphFileBytes): the pixel size every
// letter was rendered at. On failure `out` is left empty.
base::Result<int> renderGlyphFile(const std::string& fontPath, std::vector<std::uint8_t>& out);

// As renderGlyphFile, for any list of characters: one record per character, in order.
base::Result<int> renderGlyphs(const std::string& fontPath, std::u32string_view letters,
                               std::vector<std::uint8_t>& out);

using files::writeFileAtomically;

}  // namespace zelvane::tools
