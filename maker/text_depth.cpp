#include "maker/text_depth.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/text.h"
#include "files/regular_file.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace zelvane::maker {
namespace {

constexpr int kLargestRaster = 2048;
// Checked against the file's size before the buffer is allocated.
constexpr long kLargestFontBytes = 64L << 20;
constexpr int kMeasureSize = 256;

// Owns the FreeType handle; null when the start failed. Must be declared before any Face made from
// it, so that it is destroyed after them: ending the library first would free the face that ~Face
// then releases.
struct Library {
  FT_Library library = nullptr;
  ~Library() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
};
struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

// The lines as code points; false when the text is not UTF-8.
bool decodeLines(const std::string& text, std::vector<std::u32string>& lines) {
  // There is one line from the start, so lines.back() is valid at once. "a\n" gives two lines, the
  // second empty.
  lines.assign(1, {});
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = base::decodeUtf8(text, i);
    // A zero length marks bytes that do not decode; going on with it would leave i where it is and
    // loop forever.
    if (length == 0) return false;
    i += std::size_t(length);
    if (code == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(code);
  }
  return true;
}

base::Status loadFont(const std::string& path, std::vector<unsigned char>& bytes) {
  const base::Result<int> opened = files::openRegularFile(path);
  if (!opened) return base::failure("cannot read font '" + path + "': " + opened.error());
  const int fd = *opened;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size > kLargestFontBytes) {
    const std::string why =
        info.st_size > kLargestFontBytes ? "larger than a font is" : std::strerror(errno);
    ::close(fd);
    return base::failure("cannot read font '" + path + "': " + why);
  }
  bytes.resize(std::size_t(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  if (got != bytes.size()) return base::failure("cannot read font '" + path + "' to its end");
  return {};
}

struct Box {
  long left = 0, top = 0, right = -1, bottom = -1;  // in 26.6 pixels, y down
  bool empty() const { return right < left; }
  void add(long l, long t, long r, long b) {
    // The first box replaces the empty one. Merging it with the initial zeros would pull the
    // origin in: ink from 128 to 640 would count as 0 to 640.
    if (empty()) {
      *this = {l, t, r, b};
      return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
};

// A glyph as shaping placed it, in 26.6 pixels at its face's current size.
struct Glyph {
  FT_Face face = nullptr;
  FT_UInt index = 0;
  long advance = 0, xOffset = 0, yOffset = 0;
};
using GlyphLine = std::vector<Glyph>;

// The installed font file that would stand in for a character, by fontconfig's preference:
// the first of its sorted fonts that has it. Looked up once a character for the process (the
// font list is read once, and asking whether any font has a character at all is quick, so a
// character none has costs little), the answers kept for at most a few thousand characters.
struct FontFile {
  std::string path;
  int index = 0;
};
FcConfig* installedFonts() {
  static FcConfig* const config = [] {
    FcConfig* loaded = FcInitLoadConfigAndFonts();
    // Given back at exit, caches and all: fontconfig's caches hold their pointers as offsets,
    // which a leak checker cannot follow.
    std::atexit([] {
      if (FcConfig* fonts = installedFonts()) FcConfigDestroy(fonts);
      FcFini();
    });
    return loaded;
  }();
  return config;
}

std::optional<FontFile> fontFileFor(char32_t code) {
  FcConfig* const config = installedFonts();
  static std::mutex mutex;
  static std::map<char32_t, std::optional<FontFile>> known;
  if (config == nullptr) return std::nullopt;
  const std::lock_guard lock(mutex);
  if (const auto found = known.find(code); found != known.end()) return found->second;
  if (known.size() > 4096) known.clear();
  std::optional<FontFile>& answer = known[code];
  auto has = [code](FcPattern* font) {
    FcCharSet* characters = nullptr;
    FcBool scalable = FcFalse;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
           FcCharSetHasChar(characters, FcChar32(code)) &&
           FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
  };
  const FcFontSet* installed = FcConfigGetFonts(config, FcSetSystem);
  bool any = false;
  for (int i = 0; installed != nullptr && i < installed->nfont && !any; ++i)
    any = has(installed->fonts[i]);
  if (!any) return answer;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, FcChar32(code));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  for (int i = 0; sorted != nullptr && i < sorted->nfont && !answer; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (!has(sorted->fonts[i]) ||
        FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
      continue;
    FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
    answer = FontFile{reinterpret_cast<const char*>(file), index};
  }
  if (sorted != nullptr) FcFontSetDestroy(sorted);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return answer;
}

// The faces a text needs besides the font asked for: for a character it lacks, the installed
// font that stands in for it, each loaded once.
class Faces {
 public:
  explicit Faces(FT_Library library) : library_(library) {}
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;
  ~Faces() {
    for (const Loaded& loaded : fallbacks_) FT_Done_Face(loaded.face);
  }

  // The face of the installed fonts that has code, nullptr when none has it.
  FT_Face fallbackFor(char32_t code) {
    for (const Loaded& loaded : fallbacks_)
      if (FT_Get_Char_Index(loaded.face, code) != 0) return loaded.face;
    const std::optional<FontFile> file = fontFileFor(code);
    if (!file) return nullptr;
    for (const Loaded& loaded : fallbacks_)
      if (loaded.path == file->path && loaded.index == file->index) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file->path.c_str(), file->index, &face) != 0) return nullptr;
    fallbacks_.push_back({file->path, file->index, face});
    return FT_Get_Char_Index(face, code) != 0 ? face : nullptr;
  }

  bool setSize(FT_Face primary, FT_UInt size) {
    if (FT_Set_Pixel_Sizes(primary, 0, size) != 0) return false;
    for (const Loaded& loaded : fallbacks_)
      if (FT_Set_Pixel_Sizes(loaded.face, 0, size) != 0) return false;
    return true;
  }

 private:
  struct Loaded {
    std::string path;
    int index;
    FT_Face face;
  };
  FT_Library library_;
  std::vector<Loaded> fallbacks_;
};

// Which face draws each character of each line: the font, or a fallback; fails naming a
// character no installed font has.
base::Result<std::vector<std::vector<FT_Face>>> facesOf(const std::vector<std::u32string>& lines,
                                                        FT_Face primary, Faces& faces) {
  std::vector<std::vector<FT_Face>> chosen;
  for (const std::u32string& line : lines) {
    std::vector<FT_Face>& out = chosen.emplace_back();
    for (const char32_t code : line) {
      FT_Face face = FT_Get_Char_Index(primary, code) != 0 ? primary : faces.fallbackFor(code);
      if (face == nullptr) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", unsigned(code));
        return base::failure(std::string("no installed font has the character ") + name);
      }
      out.push_back(face);
    }
  }
  return chosen;
}

// The lines shaped at the faces' current size, left to right as they are seen: each line's
// directions found by the Unicode bidirectional algorithm (FriBiDi), its runs of one direction
// and one face shaped by HarfBuzz (ligatures, joining, marks, kerning), and the runs put in
// their visual order.
std::vector<GlyphLine> shape(const std::vector<std::u32string>& lines,
                             const std::vector<std::vector<FT_Face>>& faceOf) {
  std::vector<GlyphLine> shaped;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    GlyphLine& out = shaped.emplace_back();
    const std::u32string& line = lines[l];
    const auto length = FriBidiStrIndex(line.size());
    if (length == 0) continue;
    const auto* chars = reinterpret_cast<const FriBidiChar*>(line.data());
    std::vector<FriBidiCharType> types(line.size());
    std::vector<FriBidiBracketType> brackets(line.size());
    std::vector<FriBidiLevel> levels(line.size());
    fribidi_get_bidi_types(chars, length, types.data());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0)
      std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
    struct Run {
      std::size_t start, length;
      FriBidiLevel level;
      FT_Face face;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (!runs.empty() && runs.back().level == levels[i] && runs.back().face == faceOf[l][i])
        ++runs.back().length;
      else
        runs.push_back({i, 1, levels[i], faceOf[l][i]});
    }
    // From the highest level down to the lowest odd one, each stretch of runs at that level or
    // above reverses.
    int highest = 0, lowestOdd = 127;
    for (const Run& run : runs) {
      highest = std::max(highest, int(run.level));
      if (run.level % 2 == 1) lowestOdd = std::min(lowestOdd, int(run.level));
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level)
      for (std::size_t i = 0; i < runs.size();) {
        if (runs[i].level < level) {
          ++i;
          continue;
        }
        std::size_t end = i;
        while (end < runs.size() && runs[end].level >= level) ++end;
        std::reverse(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(end));
        i = end;
      }
    for (const Run& run : runs) {
      hb_font_t* font = hb_ft_font_create_referenced(run.face);
      hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
      hb_buffer_t* buffer = hb_buffer_create();
      hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(line.data()),
                          int(line.size()), unsigned(run.start), int(run.length));
      hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned g = 0; g < count; ++g)
        out.push_back({run.face, info[g].codepoint, position[g].x_advance, position[g].x_offset,
                       position[g].y_offset});
      hb_buffer_destroy(buffer);
      hb_font_destroy(font);
    }
  }
  return shaped;
}

// Walks a line from pen: each glyph loaded and given to visit(its pen x, its lift, its slot)
// before the pen moves on; the pen's end.
template <class Visit>
base::Result<long> walkLine(const GlyphLine& line, long pen, Visit visit) {
  for (const Glyph& glyph : line) {
    if (FT_Error error =
            FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
      return base::failure("the font cannot give a glyph (FreeType error " + std::to_string(error) +
                           ")");
    if (base::Status visited = visit(pen + glyph.xOffset, glyph.yOffset, glyph.face->glyph);
        !visited)
      return base::failure(visited.error());
    pen += glyph.advance;
  }
  return pen;
}

// Lays the lines out at the faces' current size, each centred on the widest, the lines as
// far apart as the primary face says, and calls place(pen x, baseline y, slot) in 26.6 pixels
// for each glyph, loaded; the ink's bounds.
template <class Place>
base::Status layOut(FT_Face primary, const std::vector<GlyphLine>& lines, Box& ink, Place place) {
  const long lineHeight = primary->size->metrics.height;
  std::vector<long> widths;
  for (const GlyphLine& line : lines) {
    const base::Result<long> width =
        walkLine(line, 0, [](long, long, FT_GlyphSlot) { return base::Status(); });
    if (!width) return base::failure(width.error());
    widths.push_back(*width);
  }
  const long widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  ink = {};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const long lineBase = long(i) * lineHeight + primary->size->metrics.ascender;
    const base::Result<long> end =
        walkLine(lines[i], (widest - widths[i]) / 2, [&](long pen, long lift, FT_GlyphSlot slot) {
          const long baseline = lineBase - lift;
          const FT_Glyph_Metrics& m = slot->metrics;
          if (m.width > 0 && m.height > 0)
            ink.add(pen + m.horiBearingX, baseline - m.horiBearingY, pen + m.horiBearingX + m.width,
                    baseline - m.horiBearingY + m.height);
          return place(pen, baseline, slot);
        });
    if (!end) return base::failure(end.error());
  }
  return {};
}

// Box blur of the given reach along rows (step 1) or columns (step width), in place.
void boxBlur(std::vector<float>& values, int width, int height, int reach, bool alongRows) {
  const int length = alongRows ? width : height;
  const int lines = alongRows ? height : width;
  const std::size_t step = alongRows ? 1 : std::size_t(width);
  // The results overwrite the row or column while the sliding sum still needs its old values, so
  // it works from this copy.
  std::vector<float> line(static_cast<std::size_t>(length));
  for (int l = 0; l < lines; ++l) {
    float* start =
        values.data() + (alongRows ? std::size_t(l) * std::size_t(width) : std::size_t(l));
    for (int i = 0; i < length; ++i) line[std::size_t(i)] = start[std::size_t(i) * step];
    float sum = 0;
    // Positions beyond the ends count as zero, yet the divisor stays the full window, so values
    // fade towards the raster's edges.
    for (int i = -reach; i <= reach; ++i) sum += i >= 0 && i < length ? line[std::size_t(i)] : 0;
    for (int i = 0; i < length; ++i) {
      start[std::size_t(i) * step] = sum / float(2 * reach + 1);
      // Slides the window by one, so the cost does not grow with reach. With reach 1, the values 0
      // 0 1 0 0 become 0, 1/3, 1/3, 1/3, 0.
      const int out = i - reach, in = i + reach + 1;
      if (out >= 0) sum -= line[std::size_t(out)];
      if (in < length) sum += line[std::size_t(in)];
    }
  }
}

}  // namespace

base::Result<std::unique_ptr<DepthRows>> textDepth(const std::string& text,
                                                   const std::string& fontPath,
                                                   const TextPlace& place, int* madeSizePx) {
  const int width = place.width, height = place.height;
  using base::failure;
  std::vector<std::u32string> lines;
  if (!decodeLines(text, lines)) return failure("the text is not UTF-8");
  if (std::all_of(lines.begin(), lines.end(), [](const std::u32string& l) { return l.empty(); }))
    return failure("the text is empty");
  std::vector<unsigned char> fontBytes;
  if (base::Status loaded = loadFont(fontPath, fontBytes); !loaded) return failure(loaded.error());
  Library library;
  if (FT_Init_FreeType(&library.library) != 0) return failure("cannot start FreeType");
  Face face;
  // Worded as zelvane-glyphs words them.
  if (FT_New_Memory_Face(library.library, fontBytes.data(), FT_Long(fontBytes.size()), 0,
                         &face.face) != 0)
    return failure("'" + fontPath + "' is not a font file");
  if (!FT_IS_SCALABLE(face.face))
    return failure("font '" + fontPath + "' has no outlines (bitmap-only fonts are not supported)");

  // The raster, the picture's shape at most kLargestRaster a side.
  const double shrink = std::min(1.0, double(kLargestRaster) / std::max(width, height));
  const int rasterWidth = std::max(1, int(std::lround(width * shrink)));
  const int rasterHeight = std::max(1, int(std::lround(height * shrink)));

  Faces faces(library.library);
  const base::Result<std::vector<std::vector<FT_Face>>> chosen = facesOf(lines, face.face, faces);
  if (!chosen) return failure(chosen.error());
  auto noPlacing = [](long, long, FT_GlyphSlot) { return base::Status(); };
  Box ink;
  if (!faces.setSize(face.face, kMeasureSize)) return failure("the font cannot be scaled");
  std::vector<GlyphLine> glyphs = shape(lines, *chosen);
  if (base::Status laid = layOut(face.face, glyphs, ink, noPlacing); !laid)
    return failure(laid.error());
  if (ink.empty()) return failure("the text has nothing to show: no glyph of it has ink");
  // At most nine tenths of the width and four fifths of the height, and inside the linkable
  // width with a margin of a quarter of the far separation: soft edges and all, so that every
  // stroke can carry its depth.
  const double inkWidth = double(ink.right - ink.left) / 64,
               inkHeight = double(ink.bottom - ink.top) / 64;
  const double linkable = std::min(0.9 * width, width - 1.5 * place.farSeparation) * shrink;
  const double tall = 0.8 * rasterHeight;
  // The blur below spreads the ink by two reaches each side, a thirtieth of the size.
  auto fits = [&](double size) {
    const double grow = size / kMeasureSize;
    return inkWidth * grow + 4 * std::max(1.0, size / 60) <= linkable && inkHeight * grow <= tall;
  };
  double largest = std::min(tall / inkHeight, linkable / inkWidth) * kMeasureSize;
  while (largest > 1 && !fits(largest)) largest *= 0.98;
  const double wanted = place.sizePx > 0 ? place.sizePx * shrink : largest;
  const auto size = FT_UInt(std::clamp(std::lround(std::min(wanted, largest)), 1L, 8192L));
  if (madeSizePx != nullptr) *madeSizePx = int(std::lround(size / shrink));
  if (!faces.setSize(face.face, size)) return failure("the font cannot be scaled");
  glyphs = shape(lines, *chosen);
  if (base::Status laid = layOut(face.face, glyphs, ink, noPlacing); !laid)
    return failure(laid.error());
  if (ink.empty()) return failure("the text has nothing to show: no glyph of it has ink");

  // Centre the ink, then draw each glyph where the layout puts it.
  const long shiftX = (long(rasterWidth) * 64 - (ink.right - ink.left)) / 2 - ink.left;
  const long shiftY = (long(rasterHeight) * 64 - (ink.bottom - ink.top)) / 2 - ink.top;
  std::vector<float> coverage(std::size_t(rasterWidth) * std::size_t(rasterHeight), 0.0f);
  auto draw = [&](long penX, long baseline, FT_GlyphSlot slot) -> base::Status {
    if (slot->metrics.width == 0) return {};
    // Whole pixels for the pen: the glyph itself keeps its fractional place in its outline.
    const long x = penX + shiftX, y = baseline + shiftY;
    FT_Outline_Translate(&slot->outline, x & 63, -(y & 63));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      return base::failure("the font cannot draw a glyph");
    const FT_Bitmap& bitmap = slot->bitmap;
    const long left = (x >> 6) + slot->bitmap_left, top = (y >> 6) - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const long py = top + long(row);
      if (py < 0 || py >= rasterHeight) continue;
      const unsigned char* source = bitmap.buffer + long(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const long px = left + long(column);
        if (px < 0 || px >= rasterWidth) continue;
        float& at = coverage[std::size_t(py) * std::size_t(rasterWidth) + std::size_t(px)];
        at = std::max(at, source[column] / 255.0f);
      }
    }
    return {};
  };
  if (base::Status laid = layOut(face.face, glyphs, ink, draw); !laid) return failure(laid.error());

  // Soft edges: two box blurs each way, a thirtieth of the letters' height in all.
  const int reach = std::max(1, int(size) / 60);
  for (int pass = 0; pass < 2; ++pass) {
    boxBlur(coverage, rasterWidth, rasterHeight, reach, true);
    boxBlur(coverage, rasterWidth, rasterHeight, reach, false);
  }
  std::vector<std::uint16_t> levels(coverage.size());
  for (std::size_t i = 0; i < coverage.size(); ++i)
    levels[i] = std::uint16_t(std::lround(std::clamp(coverage[i], 0.0f, 1.0f) * 65535.0f));
  return std::unique_ptr<DepthRows>(
      std::make_unique<HeldDepth>(rasterWidth, rasterHeight, std::move(levels)));
}

}  // namespace zelvane::maker
