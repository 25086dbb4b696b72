#include "tools/reveal/reveal.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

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

std::string letterDepthName(const analysis::HiddenPicture& found) {
  if (found.letterShift == 0) return "nothing hidden";
  return found.letterShift < found.period ? "letters at period - 5" : "letters at period + 5";
}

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
        const auto far = tools::wholeNumber(note.substr(4, nearAt - 4));
        const auto near = tools::wholeNumber(note.substr(nearAt + 6));
        if (far && near && *far >= 1 && *far <= 65535 && *near >= 1 && *near <= 65535) {
          recorded.farSeparation = int(*far);
          recorded.nearSeparation = int(*near);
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
  const std::optional<analysis::SeparationRange> range =
      analysis::findSeparationRange(colours, width, height);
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
  return found;
}

base::IndexedImage depthPicture(const DepthPicture& found) {
  base::IndexedImage picture;
  picture.width = found.map.width;
  picture.height = found.map.height;
  // Entry 0 for no separation, then one a separation from the smallest, at most 255 of them.
  const int span = std::max(found.largest - found.smallest, 0);
  const int entries = std::min(span + 1, 255);
  picture.palette.push_back({0, 0, 0});
  for (int i = 0; i < entries; ++i) {
    const int towardLargest = entries == 1 ? 0 : i * 191 / (entries - 1);
    const auto level = std::uint8_t(found.crossEyed ? 64 + towardLargest : 255 - towardLargest);
    picture.palette.push_back({level, level, level});
  }
  picture.pixels.resize(found.map.separations.size());
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const int s = found.map.separations[i];
    if (s == 0) continue;
    const int from = std::clamp(s, found.smallest, found.largest) - found.smallest;
    picture.pixels[i] = std::uint8_t(1 + (span == 0 ? 0 : from * (entries - 1) / span));
  }
  return picture;
}

std::string depthPictureName(const DepthPicture& found) {
  const int nearest = found.crossEyed ? found.largest : found.smallest;
  return "a depth picture, separations " + std::to_string(found.smallest) + " to " +
         std::to_string(found.largest) + ", nearest " + std::to_string(nearest) +
         (found.crossEyed ? " (cross-eyed)" : " (wall-eyed)");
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
  if (stem.size() > 4) {
    std::string suffix = stem.substr(stem.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (suffix == ".png") stem.resize(stem.size() - 4);
  }
  return stem + "-revealed.png";
}

tools::CommandLine revealCommandLine(RevealOptions& options) {
  auto haveInput = std::make_shared<bool>(false);
  tools::CommandLine line;
  line.program = "zelvane-reveal";
  line.usage = kUsage;
  line.about =
      "Writes a picture of the depths PICTURE.png hides, and says what it found: the strip\n"
      "period, how many screen pixels across one picture pixel takes (a picture enlarged by\n"
      "a whole number, or a screenshot of the window), and whether the letters were hidden\n"
      "for eyes that look through the screen (period - 5) or for crossed eyes (period + 5).\n"
      "The field shows dark grey, the letters white, what repeats at no single shift black.\n"
      "A stereogram of any depth, its separation varying across it (zelvane-make's, say),\n"
      "shows each pixel by the separation of the two pixels it lies midway between: the\n"
      "nearest white, the farthest dark grey. Which way it is seen comes from the notes\n"
      "zelvane-make writes, else the far plane is what lies around the picture's edges.";
  line.options = {
      {{"--period"},
       "P",
       "the strip period in the picture's own pixels (default: found)",
       tools::takeWholeNumber("--period", 11, 4096,
                              [&options](long n) { options.period = int(n); })},
      {{"-o", "--output"},
       "FILE",
       "the PNG to write (default: PICTURE with its .png ending\n"
       "replaced by -revealed.png)",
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
