#include "tools/reveal/reveal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "analysis/bands.h"
#include "files/png/picture_png.h"
#include "pc/adapter_modes.h"
#include "pc/adapter_names.h"
#include "program/stereo/geometry.h"

namespace zelvane::tools::reveal {

base::IndexedImage depthPicture(const analysis::HiddenPicture& found) {
  const analysis::DepthMap& map = found.map;
  const analysis::ShiftSearch& search = found.search;
  base::IndexedImage picture;
  picture.width = map.width;
  picture.height = map.height;
  const int towardLetters = found.letterShift > found.period ? 1 : -1;
  // Entry 0 for no shift, then one entry a searched shift, smallest first.
  const int shifts = std::min(search.maxShift - search.minShift + 1, 255);
  picture.palette.push_back({0, 0, 0});
  for (int i = 0; i < shifts; ++i) {
    const int nearer = (search.minShift + i - found.period) * towardLetters;
    const int grey = std::clamp(64 + nearer * (255 - 64) / 5, 24, 255);
    const auto level = std::uint8_t(grey);
    picture.palette.push_back({level, level, level});
  }
  picture.pixels.resize(map.shifts.size());
  for (std::size_t i = 0; i < map.shifts.size(); ++i) {
    const int entry = map.shifts[i] - search.minShift + 1;
    picture.pixels[i] = entry >= 1 && entry <= shifts ? std::uint8_t(entry) : std::uint8_t{0};
  }
  return picture;
}

// Zero has to be tested first: it is also less than the period and would otherwise be named as
// letters at period - 5.
std::string letterDepthName(const analysis::HiddenPicture& found) {
  if (found.letterShift == 0) return "nothing hidden";
  return found.letterShift < found.period ? "letters at period - 5" : "letters at period + 5";
}

namespace {

// A separation as a note gives it, whole or to a fraction of a pixel ("96", "96.25"), rounded.
std::optional<int> separationNoted(std::string_view text) {
  if (text.empty() || text.size() > 12 ||
      text.find_first_not_of("0123456789.") != std::string_view::npos || text.front() == '.')
    return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !(value >= 0) || value > 65535) return std::nullopt;
  return int(std::lround(value));
}

}  // namespace

Recorded recordedFacts(const std::vector<base::PngText>& texts) {
  Recorded recorded;
  std::string seed;
  for (const base::PngText& text : texts) {
    // Printed as they stand, so only what zelvane-render writes: never a terminal's control
    // codes from a picture made elsewhere.
    if (text.keyword == "Zelvane:seed") {
      // zelvane-render's seeds have at most five digits, zelvane-make's are 32 bits.
      const long number = tools::wholeNumber(text.text).value_or(-1);
      if (number >= 0 && text.text.size() <= 5) recorded.seed = text.text;
      if (number >= 0 && text.text.size() <= 10 && number <= 0xFFFFFFFFL) seed = text.text;
    }
    if (text.keyword == "Zelvane:letters" && !text.text.empty() && text.text.size() <= 3 &&
        text.text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ ") == std::string::npos)
      recorded.letters = text.text;
    if (text.keyword == "Zelvane:adapter") recorded.adapter = text.text;
    if (text.keyword == "Zelvane:scale") {
      const auto scale = tools::wholeNumber(text.text);
      if (scale && *scale >= 1 && *scale <= 64) recorded.scale = int(*scale);
    }
    // "far 120 near 96", as zelvane-make writes it.
    if (text.keyword == "Zelvane:separations") {
      const std::string_view note = text.text;
      const std::size_t nearAt = note.find(" near ");
      if (note.starts_with("far ") && nearAt != std::string_view::npos) {
        const auto far = separationNoted(note.substr(4, nearAt - 4));
        const auto near = separationNoted(note.substr(nearAt + 6));
        // A depth of field of 1 puts the near plane on the picture: separation 0.
        if (far && near && *far >= 1) {
          recorded.farSeparation = *far;
          recorded.nearSeparation = *near;
        }
      }
    }
  }
  if (recorded.farSeparation != 0) recorded.makerSeed = seed;
  return recorded;
}

std::optional<DepthPicture> findDepthPicture(std::span<const std::uint32_t> colours, int width,
                                             int height,
                                             const std::optional<analysis::HiddenPicture>& program,
                                             const Recorded& recorded) {
  // An enlargement's columns come in groups that repeat at every shift below the group's
  // width; only the program's pictures are made so, and the letters' finding reads them.
  if (program && program->groups.scale > 1) return std::nullopt;
  // The maker's notes give the range: a search for it needs long stretches at one separation,
  // which thin text and a deep field (near below half the far) do not have.
  std::optional<analysis::SeparationRange> range;
  if (recorded.farSeparation != 0) {
    constexpr int kMargin = 3;
    const int smallest = std::min(recorded.farSeparation, recorded.nearSeparation);
    const int largest = std::max(recorded.farSeparation, recorded.nearSeparation);
    if (largest + kMargin < width)
      range = analysis::SeparationRange{std::max(2, smallest - kMargin), largest + kMargin};
  }
  if (!range) range = analysis::findSeparationRange(colours, width, height);
  if (!range) return std::nullopt;
  DepthPicture found;
  found.map = analysis::readSeparations(colours, width, height, *range);
  const std::vector<long> counts = analysis::separationCounts(found.map);
  long read = 0;
  for (std::size_t s = 1; s < counts.size(); ++s) read += counts[s];
  if (read < std::max(100L, long(width) * height / 20)) return std::nullopt;
  // A few pixels at a separation are chance: where one eye sees what the other cannot, the
  // colours are free, and some shift fits them for a while.
  const long enough = std::max(3L, read / 200);
  for (std::size_t s = 1; s < counts.size(); ++s) {
    if (counts[s] < enough) continue;
    if (found.smallest == 0) found.smallest = int(s);
    found.largest = int(s);
  }
  if (found.smallest == 0) return std::nullopt;
  if (program) {
    // What stands out most in the picture must be among its depths.
    if (program->period < found.smallest - 2 || program->period > found.largest + 2)
      return std::nullopt;
    // The program's pictures hold the period and the letters' shift, and about their edges a
    // few pixels at the shifts between and just beyond. A depth picture has a surface, or a
    // stretch of a slope, at some other separation.
    auto theProgramsOwn = [&](int s) {
      return std::abs(s - program->period) <= 2 ||
             (program->letterShift != 0 && std::abs(s - program->letterShift) <= 2);
    };
    bool elsewhere = false;
    for (int s = 1; s + 1 < int(counts.size()) && !elsewhere; ++s) {
      long around = 0;
      for (int k = s - 1; k <= s + 1; ++k)
        if (k >= 1 && !theProgramsOwn(k)) around += counts[std::size_t(k)];
      elsewhere = around >= read / 100;
    }
    if (!elsewhere) return std::nullopt;
  }

  if (recorded.farSeparation != 0 && recorded.farSeparation != recorded.nearSeparation) {
    found.crossEyed = recorded.nearSeparation > recorded.farSeparation;
    found.seen = DepthPicture::Seen::ByNotes;
    return found;
  }
  // Around the edges, within an eighth of the picture of the columns that have pairs.
  const int left = found.largest / 2 + width / 8;
  const int right = width - found.largest / 2 - width / 8;
  const int span = found.largest - found.smallest;
  long nearSmallest = 0;
  long nearLargest = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int s = found.map.at(x, y);
      if (s == 0 || (x >= left && x < right && y >= height / 8 && y < height - height / 8))
        continue;
      nearSmallest += 3 * (s - found.smallest) < span;
      nearLargest += 3 * (found.largest - s) < span;
    }
  found.crossEyed = nearSmallest > 2 * nearLargest;
  if (found.crossEyed || nearLargest > 2 * nearSmallest) found.seen = DepthPicture::Seen::ByEdges;
  return found;
}

void depthPictureRows(const DepthPicture& found, int first, int end, std::uint8_t* out) {
  const analysis::SeparationMap& map = found.map;
  const double span = std::max(found.largest - found.smallest, 1);
  std::fill(out, out + std::size_t(end - first) * map.width, std::uint8_t{0});
  // A separation that is not a whole number of pixels links some pairs one way and some the
  // other, and leaves pixels that fit neither: the mean of a pixel's neighbours on the surface
  // most of them lie on (within a pixel of their middle value) gives it back to a fraction of a
  // pixel, and a pixel that fits no pair, or a stray one, takes it where enough agree.
  constexpr int kAcross = 4;
  constexpr int kEnough = (2 * kAcross + 1) * 3 / 3;
  analysis::inBands(end - first, [&](int from, int to, int) {
    std::vector<int> around;
    for (int y = first + from; y < first + to; ++y)
      for (int x = 0; x < map.width; ++x) {
        const int s = map.at(x, y);
        around.clear();
        for (int j = std::max(0, y - 1); j <= std::min(map.height - 1, y + 1); ++j)
          for (int i = std::max(0, x - kAcross); i <= std::min(map.width - 1, x + kAcross); ++i)
            if (const int t = map.at(i, j); t != 0) around.push_back(t);
        if (around.empty() || (s == 0 && int(around.size()) < kEnough)) continue;
        // The surface most of the neighbours lie on, where enough of them are read; else the
        // pixel's own.
        int centre = s;
        if (int(around.size()) >= kEnough) {
          std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
          centre = around[around.size() / 2];
        }
        int sum = 0, count = 0, low = 65535, high = 0;
        for (const int t : around)
          if (std::abs(t - centre) <= 1) {
            sum += t;
            ++count;
            low = std::min(low, t);
            high = std::max(high, t);
          }
        if (count == 0 || (s == 0 && (count < kEnough || high - low > 2))) continue;
        const double mean =
            std::clamp(double(sum) / count, double(found.smallest), double(found.largest));
        const double fromFar = found.largest == found.smallest ? (found.crossEyed ? 0 : span)
                               : found.crossEyed               ? mean - found.smallest
                                                               : found.largest - mean;
        out[std::size_t(y - first) * map.width + x] =
            std::uint8_t(std::lround(64 + fromFar * 191 / span));
      }
  });
}

base::IndexedImage depthPicture(const DepthPicture& found) {
  base::IndexedImage picture;
  picture.width = found.map.width;
  picture.height = found.map.height;
  // Entry i grey i: black for no separation, then from the farthest 64 to the nearest 255.
  for (int i = 0; i < 256; ++i)
    picture.palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  picture.pixels.resize(found.map.separations.size());
  depthPictureRows(found, 0, picture.height, picture.pixels.data());
  return picture;
}

namespace {

std::string seenName(DepthPicture::Seen seen) {
  switch (seen) {
    case DepthPicture::Seen::ByNotes:
      return ", as its notes say";
    case DepthPicture::Seen::ByEdges:
      return ", by the far plane about its edges";
    case DepthPicture::Seen::Untold:
      break;
  }
  return ", the usual way: nothing in it tells";
}

}  // namespace

std::string depthPictureName(const DepthPicture& found) {
  const int nearest = found.crossEyed ? found.largest : found.smallest;
  return "a depth picture, separations " + std::to_string(found.smallest) + " to " +
         std::to_string(found.largest) + ", nearest " + std::to_string(nearest) +
         (found.crossEyed ? " (cross-eyed" : " (wall-eyed") + seenName(found.seen) + ")";
}

std::optional<int> recordedPeriod(const Recorded& recorded, int width, int height) {
  if (recorded.scale < 1) return std::nullopt;
  const std::optional<pc::Adapter> adapter = pc::adapterNamed(recorded.adapter);
  if (!adapter) return std::nullopt;
  const std::optional<pc::ModeSize> mode = pc::detectedModeSize(*adapter);
  if (mode && mode->width * recorded.scale == width && mode->height * recorded.scale == height)
    return stripPeriod(mode->width - 1);
  return std::nullopt;
}

files::png::PngOptions revealedPngOptions(const files::png::PngInfo& input, int width, int height,
                                          int scale) {
  files::png::PngOptions options;
  if (input.pixelsPerUnitX != 0 && input.pixelsPerUnitY != 0) {
    options.pixelsPerUnitX = input.pixelsPerUnitX;
    options.pixelsPerUnitY = input.pixelsPerUnitY;
    options.unitIsMetre = input.unitIsMetre;
    return options;
  }
  options.pixelsPerUnitX = options.pixelsPerUnitY = 1;
  for (const pc::NamedAdapter& named : pc::adapterNames()) {
    const std::optional<pc::ModeSize> mode = pc::detectedModeSize(named.adapter);
    if (mode && scale >= 1 && mode->width * scale == width && mode->height * scale == height)
      files::png::setMonitorDensity(options, mode->width, mode->height);
  }
  return options;
}

std::string defaultOutputName(const std::string& input) {
  std::string stem = input;
  std::string lower = input;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  for (const std::string ending : {".png", ".jpg", ".jpeg"})
    if (lower.size() > ending.size() && lower.ends_with(ending)) {
      stem.resize(stem.size() - ending.size());
      break;
    }
  return stem + "-revealed.png";
}

tools::CommandLine revealCommandLine(RevealOptions& options) {
  auto haveInput = std::make_shared<bool>(false);
  tools::CommandLine line;
  line.program = "zelvane-reveal";
  line.usage = kUsage;
  line.about =
      "Writes a picture of the depths PICTURE hides (a PNG, an animated PNG or a JPEG), and\n"
      "says what it found: the strip period, how many screen pixels across one picture pixel\n"
      "takes (a picture enlarged by a whole number, or a screenshot of the window), and whether\n"
      "the letters were hidden for eyes that look through the screen (period - 5) or for\n"
      "crossed eyes (period + 5). The field shows dark grey, the letters white, what repeats\n"
      "at no single shift black.\n"
      "A stereogram of any depth, its separation varying across it (zelvane-make's, say),\n"
      "shows each pixel by the separation of the two pixels it lies midway between: the\n"
      "nearest white, the farthest dark grey. Which way it is seen comes from the notes\n"
      "zelvane-make writes, else the far plane is what lies around the picture's edges.\n"
      "A picture scaled or compressed is read from its grey levels, to a fraction of a pixel;\n"
      "a stereogram inside a larger picture (a desktop's screenshot) is found and read alone.\n"
      "An animated PNG gives an animated PNG of depths, frame for frame.\n"
      "Exit status: 0 written, 1 a file cannot be read or written, 2 a wrong command line,\n"
      "3 nothing hidden (nothing written).";
  line.options = {
      {{"--period"},
       "P",
       "the strip period in the picture's own pixels (default: found)",
       tools::takeWholeNumber("--period", 11, 4096,
                              [&options](long n) { options.period = int(n); })},
      {{"-o", "--output"},
       "FILE",
       "the PNG to write (default: PICTURE with its .png ending\n"
       "replaced by -revealed.png; for an animation, an animated PNG)",
       tools::takePngName(options.output)},
  };
  line.operand = [haveInput, &options](std::string_view operand) -> base::Status {
    if (*haveInput) return base::failure("only one PICTURE may be given");
    if (operand.empty()) return base::failure("the PICTURE name is empty");
    options.input = operand;
    *haveInput = true;
    return {};
  };
  line.finish = [haveInput, &options]() -> base::Status {
    if (!*haveInput) return base::failure("no PICTURE given");
    if (options.output.empty()) options.output = defaultOutputName(options.input);
    return {};
  };
  return line;
}

}  // namespace zelvane::tools::reveal

namespace zelvane::tools::reveal {

namespace {

std::string oneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A picture of greys as palette entry i grey i, so that every frame of an animation shares one
// palette; changed in place, as an 8K picture is large.
std::vector<base::Rgb> greyPalette() {
  std::vector<base::Rgb> palette;
  for (int i = 0; i < 256; ++i)
    palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  return palette;
}

base::IndexedImage asGreys(base::IndexedImage picture) {
  for (std::uint8_t& pixel : picture.pixels) pixel = picture.palette[pixel].r;
  picture.palette = greyPalette();
  return picture;
}

base::RgbImage cropOf(const base::RgbImage& picture, const analysis::Region& region) {
  base::RgbImage part{region.width, region.height, {}};
  part.pixels.reserve(std::size_t(region.width) * region.height);
  for (int y = region.y; y < region.y + region.height; ++y) {
    const auto row = picture.pixels.begin() + std::ptrdiff_t(y) * picture.width + region.x;
    part.pixels.insert(part.pixels.end(), row, row + region.width);
  }
  return part;
}

// A stereogram read by the likeness of its grey levels.
struct GreyReading {
  enum class Kind { Nothing, OneDepth, Letters, Depths } kind = Kind::Nothing;
  double period = 0;
  double letterShift = 0;
  double smallest = 0, largest = 0;
  bool crossEyed = false;
  std::vector<std::uint8_t> greys;  // the part's size
};

GreyReading readByLikeness(const analysis::GreyPicture& grey, const analysis::StripPeriod& strips,
                           const Recorded& recorded) {
  GreyReading reading;
  reading.period = strips.period;
  // Windows a few dots wide: wide enough that chance seldom matches, narrow enough to keep a
  // letter's edges.
  const int reach = std::max(4, int(std::lround(2 * strips.dotWidth)));
  const int smallest = std::max(8, int(std::floor(strips.period * 0.7)));
  const int largest = std::min(grey.width - 1, int(std::ceil(strips.period * 1.3)));
  const analysis::MatchedShifts matched = analysis::matchShifts(grey, smallest, largest, reach);
  const std::vector<analysis::ShiftLevel> levels = analysis::findShiftLevels(matched);
  if (levels.empty()) return reading;
  const double field = levels[0].shift;
  reading.period = field;
  reading.greys.assign(matched.shifts.size(), 0);
  if (levels.size() == 1) {
    reading.kind = GreyReading::Kind::OneDepth;
    for (std::size_t i = 0; i < matched.shifts.size(); ++i)
      if (matched.shifts[i] != 0 && std::abs(matched.shifts[i] - field) <= 1.5)
        reading.greys[i] = 64;
    return reading;
  }
  if (levels.size() == 2 && std::abs(levels[1].shift - field) <= 0.15 * field) {
    reading.kind = GreyReading::Kind::Letters;
    reading.letterShift = levels[1].shift;
    const double tolerance = std::min(2.0, std::abs(reading.letterShift - field) / 2);
    for (std::size_t i = 0; i < matched.shifts.size(); ++i) {
      const float s = matched.shifts[i];
      if (s == 0) continue;
      if (std::abs(s - field) <= tolerance) reading.greys[i] = 64;
      if (std::abs(s - reading.letterShift) <= tolerance) reading.greys[i] = 255;
    }
    return reading;
  }
  reading.kind = GreyReading::Kind::Depths;
  reading.smallest = reading.largest = field;
  for (const analysis::ShiftLevel& level : levels) {
    reading.smallest = std::min(reading.smallest, level.shift);
    reading.largest = std::max(reading.largest, level.shift);
  }
  reading.crossEyed =
      recorded.farSeparation != 0 && recorded.nearSeparation > recorded.farSeparation;
  const double span = std::max(reading.largest - reading.smallest, 1.0);
  // Each pair shown at its midpoint, as an eye sees it.
  for (int y = 0; y < matched.height; ++y)
    for (int x = 0; x < matched.width; ++x) {
      const float s = matched.at(x, y);
      if (s == 0 || s < reading.smallest - 1 || s > reading.largest + 1) continue;
      const int midpoint = x + int(std::lround(s / 2));
      if (midpoint >= matched.width) continue;
      const double fromFar = reading.crossEyed ? s - reading.smallest : reading.largest - s;
      reading.greys[std::size_t(y) * matched.width + midpoint] =
          std::uint8_t(std::clamp(64 + fromFar * 191 / span, 64.0, 255.0));
    }
  return reading;
}

}  // namespace

Revealed revealPicture(const base::RgbImage& input, const Recorded& recorded,
                       std::optional<int> period) {
  Revealed revealed;
  const int w = input.width;
  const int h = input.height;
  // Black where nothing is found: an animation's frame in which nothing is found shows so.
  auto black = [w, h]() {
    return asGreys({w, h, std::vector<std::uint8_t>(std::size_t(w) * h, 0), {{0, 0, 0}}});
  };
  const std::string wholeSize = std::to_string(w) + " x " + std::to_string(h);
  if (period) {
    // A period given says the picture is the program's; it is taken as it stands.
    const auto found = analysis::findHiddenPicture(input.pixels, w, h, {period});
    if (!found) {
      revealed.nothing =
          std::to_string(w) + " pixels wide, too narrow for period " + std::to_string(*period);
      return revealed;
    }
    revealed.found = true;
    revealed.picture = asGreys(depthPicture(*found));
    revealed.groupsScale = found->groups.scale;
    revealed.said = "scale " + std::to_string(found->groups.scale) + ", period " +
                    std::to_string(found->period) + ", " + letterDepthName(*found);
    return revealed;
  }

  // A stereogram that is only part of the picture is read alone: what lies around it repeats
  // at shifts of its own (a desktop's text and icons) and would be taken for depths. A narrow
  // surround is read with it: the program's bands, the sides of a depth picture, whose pixels
  // have no partners.
  const analysis::GreyPicture wholeGrey = analysis::greyOf(input.pixels, w, h);
  std::optional<analysis::StripPeriod> strips = analysis::findStripPeriod(wholeGrey);
  analysis::Region region{0, 0, w, h};
  // A picture with its maker's notes is the maker's file as made, whole.
  const bool asMade = !recorded.letters.empty() || recorded.farSeparation != 0;
  if (strips && !asMade)
    if (const auto repeating = analysis::findRepeatingRegion(wholeGrey, *strips);
        repeating &&
        4 * std::int64_t(repeating->width) * repeating->height <= 3 * std::int64_t(w) * h)
      region = *repeating;
  const bool part = region.width < w || region.height < h;
  base::RgbImage cropped;
  if (part) cropped = cropOf(input, region);
  const base::RgbImage& picture = part ? cropped : input;
  analysis::GreyPicture partGrey;
  if (part) {
    partGrey = analysis::greyOf(picture.pixels, picture.width, picture.height);
    strips = analysis::findStripPeriod(partGrey);
  }
  const analysis::GreyPicture& grey = part ? partGrey : wholeGrey;
  const std::string where =
      part ? "found a stereogram at " + std::to_string(region.x) + "," + std::to_string(region.y) +
                 ", " + std::to_string(region.width) + " x " + std::to_string(region.height) + "; "
           : std::string();
  auto place = [&](base::IndexedImage greys) {
    if (!part) {
      revealed.picture = std::move(greys);
      return;
    }
    revealed.picture = black();
    for (int y = 0; y < greys.height; ++y)
      std::copy_n(greys.pixels.begin() + std::ptrdiff_t(y) * greys.width, greys.width,
                  revealed.picture.pixels.begin() + std::ptrdiff_t(region.y + y) * w + region.x);
  };

  // Pixel for pixel first: the program's and the makers' own files repeat exactly.
  const std::optional<int> recordedAt =
      part ? std::nullopt : recordedPeriod(recorded, picture.width, picture.height);
  // The maker's notes say it is no picture of the program's; a search for the program's
  // letters would only cost an 8K picture a second.
  std::optional<analysis::HiddenPicture> found;
  const bool maker = asMade && recorded.farSeparation != 0;
  if (!maker)
    found =
        analysis::findHiddenPicture(picture.pixels, picture.width, picture.height, {recordedAt});
  std::optional<DepthPicture> depth;
  if (recorded.letters.empty())
    depth = findDepthPicture(picture.pixels, picture.width, picture.height, found, recorded);
  if (!depth && maker)
    found =
        analysis::findHiddenPicture(picture.pixels, picture.width, picture.height, {recordedAt});
  auto theProgramsLetters = [&]() {
    revealed.found = true;
    place(asGreys(depthPicture(*found)));
    revealed.groupsScale = part ? 1 : found->groups.scale;
    revealed.said = where + "scale " + std::to_string(found->groups.scale) + ", period " +
                    std::to_string(found->period) + ", " + letterDepthName(*found);
    return std::move(revealed);
  };
  if (depth) {
    revealed.found = true;
    place(asGreys(depthPicture(*depth)));
    revealed.said = where + depthPictureName(*depth);
    return revealed;
  }
  if (found && found->letterShift != 0) {
    return theProgramsLetters();
  }

  // Then by likeness, where scaling or compression has left no pixel as it was.
  GreyReading reading;
  if (strips) reading = readByLikeness(grey, *strips, recorded);
  const bool exactField = found.has_value();
  if (reading.kind == GreyReading::Kind::Letters || reading.kind == GreyReading::Kind::Depths ||
      (reading.kind == GreyReading::Kind::OneDepth && !exactField)) {
    revealed.found = true;
    place({picture.width, picture.height, std::move(reading.greys), greyPalette()});
    const std::string fromGreys = ", read from grey levels (the picture is scaled or compressed)";
    if (reading.kind == GreyReading::Kind::Letters) {
      const double by = reading.letterShift - reading.period;
      revealed.said = where + "period " + oneDecimal(reading.period) + ", letters at period " +
                      (by < 0 ? "- " : "+ ") + oneDecimal(std::abs(by)) + fromGreys;
    } else if (reading.kind == GreyReading::Kind::Depths) {
      const double nearest = reading.crossEyed ? reading.largest : reading.smallest;
      revealed.said = where + "a depth picture, separations " + oneDecimal(reading.smallest) +
                      " to " + oneDecimal(reading.largest) + ", nearest " + oneDecimal(nearest) +
                      (reading.crossEyed ? " (cross-eyed" : " (wall-eyed") +
                      seenName(recorded.farSeparation != 0 ? DepthPicture::Seen::ByNotes
                                                           : DepthPicture::Seen::Untold) +
                      ")" + fromGreys;
    } else {
      revealed.said =
          where + "period " + oneDecimal(reading.period) + ", nothing hidden" + fromGreys;
    }
    return revealed;
  }
  if (found) {
    return theProgramsLetters();
  }
  revealed.picture = black();
  revealed.nothing = "nothing hidden: no strips repeat, at any shift from 8 to " +
                     std::to_string(std::max(w / 2, 8)) + " pixels, anywhere in this " + wholeSize +
                     " picture; if a stereogram is only part of it, try a crop of just the "
                     "stereogram, or give its strip period with --period P";
  return revealed;
}

}  // namespace zelvane::tools::reveal
