#include "tools/glyphs/glyph_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "files/regular_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_ERRORS_H

namespace zelvane::tools {

using base::failure;
using base::Result;
using base::Status;
namespace {

// Ink must keep this far from every edge of the box.
constexpr int kMargin = 2;
constexpr int kInkMaxWidth = kBoxWidth - 2 * kMargin;
constexpr int kInkMaxHeight = kBoxHeight - 2 * kMargin;
// Strokes thinner than this, in final pixels, make the letters hard to see in a stereogram;
// thinner fonts are emboldened up to it, heavier ones keep their own weight.
constexpr double kTargetStroke = 21.0;
// Unhinted outlines scale linearly, so the stroke weight is measured once, at this size.
constexpr int kMeasureSize = 200;
constexpr int kLargestSize = 1024;

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;

struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// A glyph thresholded at 50% and cropped to its ink bounding box; 1 is ink.
struct InkBitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  bool ink(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] != 0; }
};

// FreeType's own words for its errors: Debian builds it without FT_Error_String's table, so
// the list is made here from its error header, as that header provides for.
struct FreetypeMessage {
  int code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST constexpr FreetypeMessage kFreetypeMessages[] = {
#define FT_ERROR_END_LIST \
  }                       \
  ;
#include FT_ERRORS_H

std::string freetypeError(FT_Error code) {
  if (const char* text = FT_Error_String(code)) return text;
  for (const FreetypeMessage& message : kFreetypeMessages)
    if (message.code == FT_ERROR_BASE(code)) return message.text;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "FreeType error 0x%02X", static_cast<unsigned>(code));
  return buffer;
}

std::string describeLetter(char32_t letter) {
  char buffer[16];
  if (letter >= 0x21 && letter < 0x7F) {
    std::snprintf(buffer, sizeof buffer, "'%c'", static_cast<char>(letter));
  } else {
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(letter));
  }
  return buffer;
}

// A letter and its glyph in the font; messages name the letter, which the user knows.
struct LetterGlyph {
  char32_t letter;
  FT_UInt index;
};

// FreeType reads the font through the descriptor we opened, so what we checked is what it
// reads: a FIFO or device given as the font fails instead of hanging or streaming for ever.
struct FontStream {
  FT_StreamRec stream{};
  int fd = -1;
};

unsigned long readFont(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
  const int fd = static_cast<FontStream*>(stream->descriptor.pointer)->fd;
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: nonzero is a failure
  unsigned long total = 0;
  while (total < count) {
    const ssize_t got = ::pread(fd, buffer + total, count - total, off_t(offset + total));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<unsigned long>(got);
  }
  return total;
}

void closeFont(FT_Stream stream) {
  auto* font = static_cast<FontStream*>(stream->descriptor.pointer);
  ::close(font->fd);
  delete font;
}

Status openFace(FT_Library library, const std::string& path, FacePtr& face) {
  const base::Result<int> opened = files::openRegularFile(path);
  if (!opened) return failure("cannot read font '" + path + "': " + opened.error());
  const int fd = *opened;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return failure("cannot read font '" + path + "': " + std::strerror(errno));
  }
  auto* font = new FontStream;
  font->fd = fd;
  font->stream.size = static_cast<unsigned long>(info.st_size);
  font->stream.descriptor.pointer = font;
  font->stream.read = readFont;
  font->stream.close = closeFont;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &font->stream;

  // FreeType closes the stream itself, on failure too.
  FT_Face raw = nullptr;
  // A file read whole that FreeType cannot open, whatever it stumbled on, is no font to the
  // user; zelvane-make words it the same.
  if (FT_Open_Face(library, &args, 0, &raw) != 0)
    return failure("'" + path + "' is not a font file");
  face.reset(raw);
  if (!FT_IS_SCALABLE(face.get())) {
    return failure("font '" + path + "' has no outlines (bitmap-only fonts are not supported)");
  }
  return {};
}

InkBitmap thresholdAndCrop(const FT_Bitmap& bitmap) {
  const int rows = static_cast<int>(bitmap.rows);
  const int width = static_cast<int>(bitmap.width);
  const int stride = std::abs(bitmap.pitch);
  // A negative pitch means the rows are stored bottom up.
  auto gray = [&](int x, int y) {
    const int row = bitmap.pitch >= 0 ? y : rows - 1 - y;
    return bitmap.buffer[static_cast<std::size_t>(row) * stride + x];
  };

  int left = width, right = -1, top = rows, bottom = -1;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      if (gray(x, y) >= 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }

  InkBitmap ink;
  if (right < 0) return ink;
  ink.width = right - left + 1;
  ink.height = bottom - top + 1;
  ink.pixels.resize(static_cast<std::size_t>(ink.width) * ink.height);
  for (int y = 0; y < ink.height; ++y) {
    for (int x = 0; x < ink.width; ++x) {
      ink.pixels[static_cast<std::size_t>(y) * ink.width + x] = gray(left + x, top + y) >= 128;
    }
  }
  return ink;
}

// Renders every glyph at `pixelSize`, widening strokes by `strength` pixels.
Status renderAll(FT_Face face, const std::vector<LetterGlyph>& glyphs, int pixelSize,
                 double strength, std::vector<InkBitmap>& out) {
  if (FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) {
    return failure("cannot scale font to " + std::to_string(pixelSize) +
                   " px: " + freetypeError(error));
  }
  out.clear();
  for (const LetterGlyph& glyph : glyphs) {
    // Hinting is pointless at these sizes and would make the fit search less predictable.
    if (FT_Error error = FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) {
      return failure("cannot load the glyph for " + describeLetter(glyph.letter) + ": " +
                     freetypeError(error));
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
      return failure("the glyph for " + describeLetter(glyph.letter) + " has no outline");
    }
    if (strength > 0) {
      FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(std::lround(strength * 64)));
    }
    if (FT_Error error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) {
      return failure("cannot render the glyph for " + describeLetter(glyph.letter) + ": " +
                     freetypeError(error));
    }
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
      return failure("unexpected pixel mode from FreeType");
    }
    out.push_back(thresholdAndCrop(slot->bitmap));
  }
  return {};
}

// Typical stroke thickness in pixels: the median over all ink pixels of the shorter of the
// horizontal and vertical ink runs through it. Unlike measuring one stem, this works for any
// letter set and for slanted or serif designs.
double typicalStroke(const std::vector<InkBitmap>& letters) {
  std::vector<int> samples;
  std::vector<int> horizontal, vertical;
  for (const InkBitmap& letter : letters) {
    const int w = letter.width;
    const int h = letter.height;
    horizontal.assign(static_cast<std::size_t>(w) * h, 0);
    vertical.assign(horizontal.size(), 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w;) {
        int end = x;
        while (end < w && letter.ink(end, y)) ++end;
        for (int i = x; i < end; ++i) horizontal[static_cast<std::size_t>(y) * w + i] = end - x;
        x = end + 1;
      }
    }
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h;) {
        int end = y;
        while (end < h && letter.ink(x, end)) ++end;
        for (int i = y; i < end; ++i) vertical[static_cast<std::size_t>(i) * w + x] = end - y;
        y = end + 1;
      }
    }
    for (std::size_t i = 0; i < horizontal.size(); ++i) {
      if (letter.pixels[i]) samples.push_back(std::min(horizontal[i], vertical[i]));
    }
  }
  if (samples.empty()) return 0;
  auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

bool allFit(const std::vector<InkBitmap>& letters) {
  return std::all_of(letters.begin(), letters.end(), [](const InkBitmap& letter) {
    return letter.width <= kInkMaxWidth && letter.height <= kInkMaxHeight;
  });
}

void packCentred(const std::vector<InkBitmap>& letters, std::vector<std::uint8_t>& out) {
  out.assign(letters.size() * kGlyphRecordBytes, 0);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const InkBitmap& letter = letters[i];
    std::uint8_t* record = out.data() + i * kGlyphRecordBytes;
    const int left = kBoxLeft + (kBoxWidth - letter.width) / 2;
    const int top = (kBoxHeight - letter.height) / 2;
    for (int y = 0; y < letter.height; ++y) {
      for (int x = 0; x < letter.width; ++x) {
        if (!letter.ink(x, y)) continue;
        const int gx = left + x;
        const int gy = top + y;
        record[kGlyphRowBytes * gy + gx / 8] |= static_cast<std::uint8_t>(0x80 >> (gx % 8));
      }
    }
  }
}

// Unhinted outlines scale linearly with the size, so one load at kMeasureSize tells where
// each letter's outline outgrows the box. A little slack covers rounding and the 50% threshold.
Status largestPossibleSize(FT_Face face, const std::vector<LetterGlyph>& glyphs, int& largest) {
  if (FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kMeasureSize))) {
    return failure("cannot scale font to " + std::to_string(kMeasureSize) +
                   " px: " + freetypeError(error));
  }
  double worst = 0;  // the largest extent against the box, at kMeasureSize
  for (const LetterGlyph& glyph : glyphs) {
    if (FT_Error error = FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) {
      return failure("cannot load the glyph for " + describeLetter(glyph.letter) + ": " +
                     freetypeError(error));
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      return failure("the glyph for " + describeLetter(glyph.letter) + " has no outline");
    }
    FT_BBox box{};
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    const double width = double(box.xMax - box.xMin) / 64;
    const double height = double(box.yMax - box.yMin) / 64;
    worst = std::max({worst, width / kInkMaxWidth, height / kInkMaxHeight});
  }
  const double bound = worst > 0 ? 1.1 * kMeasureSize / worst + 2 : kLargestSize;
  largest = static_cast<int>(std::min<double>(bound, kLargestSize));
  return {};
}

}  // namespace

Result<int> renderGlyphs(const std::string& fontPath, std::u32string_view letters,
                         std::vector<std::uint8_t>& out) {
  out.clear();
  FT_Library rawLibrary = nullptr;
  if (FT_Error error = FT_Init_FreeType(&rawLibrary)) {
    return failure("cannot start FreeType: " + freetypeError(error));
  }
  LibraryPtr library(rawLibrary);

  FacePtr face;
  if (Status done = openFace(library.get(), fontPath, face); !done) return failure(done.error());

  std::vector<LetterGlyph> glyphs;
  for (char32_t letter : letters) {
    const FT_UInt glyph = FT_Get_Char_Index(face.get(), letter);
    if (glyph == 0) {
      return failure("font '" + fontPath + "' has no glyph for " + describeLetter(letter));
    }
    glyphs.push_back({letter, glyph});
  }

  // The largest size at which the outlines themselves could still fit, from their exact
  // bounds, which cost no bitmap. Ink grows from there only by emboldening, so no size above
  // it can fit; and no bitmap larger than about a box is ever made, whatever the font's
  // letters measure against its em.
  int largest = 0;
  if (Status done = largestPossibleSize(face.get(), glyphs, largest); !done)
    return failure(done.error());
  if (largest < 1) {
    return failure("the letters of font '" + fontPath + "' do not fit the glyph box at any size");
  }
  const int measureSize = std::min(kMeasureSize, largest);

  std::vector<InkBitmap> rendered;
  if (Status done = renderAll(face.get(), glyphs, measureSize, 0, rendered); !done)
    return failure(done.error());
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    if (rendered[i].width == 0) {
      return failure("font '" + fontPath + "' has an empty glyph for " +
                     describeLetter(letters[i]));
    }
  }
  const double strokePerPixelSize = typicalStroke(rendered) / measureSize;
  auto strengthAt = [&](int size) {
    return std::max(0.0, kTargetStroke - strokePerPixelSize * size);
  };

  // Ink extent grows with the size even while the emboldening shrinks, so the fit is monotonic.
  int best = 0;
  for (int low = 1, high = largest; low <= high;) {
    const int size = low + (high - low) / 2;
    if (Status done = renderAll(face.get(), glyphs, size, strengthAt(size), rendered); !done)
      return failure(done.error());
    if (allFit(rendered)) {
      best = size;
      low = size + 1;
    } else {
      high = size - 1;
    }
  }
  if (best == 0) {
    return failure("the letters of font '" + fontPath + "' do not fit the glyph box at any size");
  }

  if (Status done = renderAll(face.get(), glyphs, best, strengthAt(best), rendered); !done)
    return failure(done.error());
  packCentred(rendered, out);
  return best;
}

Result<int> renderGlyphFile(const std::string& fontPath, std::vector<std::uint8_t>& out) {
  return renderGlyphs(fontPath, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", out);
}

}  // namespace zelvane::tools
