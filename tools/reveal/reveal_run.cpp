/*
 * Reads a picture, writes the depths found in it as greys and turns the outcome into a message and
 * an exit status. Control takes one of three ways: a still PNG, with no period given, is streamed
 * in bands of rows when the survey accepts it; an animation sends each frame's picture through one
 * StreamedOut; a still picture left over is revealed whole and written with writePng. StreamedOut
 * needs its calls in order: open, then beginFrame, rows and endFrame for each frame, then commit.
 * Failures travel as Status values, and the run prints them and returns 1.
 */
#include "tools/reveal/reveal_run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "files/atomic_file.h"
#include "files/png/png_read.h"
#include "files/png/png_stream.h"
#include "files/png/png_write.h"
#include "tools/command_line/tool_main.h"
#include "tools/reveal/depth_bands.h"
#include "tools/reveal/picture_read.h"
#include "tools/reveal/reveal.h"

namespace {

constexpr const char* kName = "zelvane-reveal";

namespace reveal = zelvane::tools::reveal;
namespace files = zelvane::files;
namespace base = zelvane::base;
using zelvane::base::Status;

// Greys written as they come, a band of rows at a time: an animation's depths, a frame at a
// time into one animated PNG, or a large picture's, band by band.
class StreamedOut {
 public:
  // The writer's sink captures this, so the lambda is tied to the object it was made in: a copied
  // or moved StreamedOut would still write to the old one's file_.
  StreamedOut()
      : writer_([this](std::span<const std::uint8_t> bytes) { return file_.write(bytes); }) {}

  // The file is opened before the header goes out, because begin already sends its bytes through
  // file_. The width and frame count given here bind what follows: rows cuts its input by that
  // width, and the header announces that many frames.
  Status open(const std::string& path, std::span<const files::FileIdentity> inputs, int width,
              int height, int frames, int frameDelayMs, const files::png::PngOptions& shape) {
    if (Status opened = file_.open(path, inputs); !opened) return opened;
    files::png::PngStreamHeader header;
    header.width = width;
    header.height = height;
    header.colour = files::png::PngColour::Palette;
    // Entry i is grey i, so a depth grey serves unchanged as a palette index.
    for (int i = 0; i < 256; ++i)
      header.palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    header.pixelsPerUnitX = shape.pixelsPerUnitX;
    header.pixelsPerUnitY = shape.pixelsPerUnitY;
    header.unitIsMetre = shape.unitIsMetre;
    header.frames = frames;
    header.frameDelayMs = frameDelayMs;
    header_ = header;
    return writer_.begin(header);
  }

  Status beginFrame() { return writer_.beginFrame(); }

  // rows greys, palette entries, row after row.
  Status rows(std::span<const std::uint8_t> greys, int count) {
    // Taken from the stored header, which is why open keeps a copy: packed rows must have the size
    // the header promises.
    const std::size_t rowBytes = files::png::pngRowBytes(header_);
    // A band of rows at a time, each compressed on its own.
    constexpr int kBand = 64;
    // The last band takes what is left: 150 rows go out as 64, 64 and 22. A count of 0 writes
    // nothing and succeeds.
    for (int top = 0; top < count; top += kBand) {
      const int n = std::min(kBand, count - top);
      packed_.resize(rowBytes * std::size_t(n));
      // The source row is counted from the start of greys, the packed row from the start of the
      // band. At width 640, row 6 of the second band is read from (64 + 6) * 640 = 44800 and
      // packed at 6 * rowBytes.
      for (int y = 0; y < n; ++y)
        files::png::packPaletteRow(
            greys.subspan(std::size_t(top + y) * header_.width, std::size_t(header_.width)), 8,
            packed_.data() + rowBytes * std::size_t(y));
      files::png::PngPiece piece;
      if (Status deflated = files::png::deflatePiece(packed_, 6, piece); !deflated) return deflated;
      if (Status appended = writer_.append(piece); !appended) return appended;
    }
    return {};
  }

  Status endFrame() { return writer_.endFrame(); }

  // The picture must be as wide as the header says, since rows steps through its pixels by the
  // header's width and not by picture.width.
  Status frame(const base::IndexedImage& picture) {
    if (Status begun = beginFrame(); !begun) return begun;
    if (Status written = rows(picture.pixels, picture.height); !written) return written;
    return endFrame();
  }

  // The writer finishes first, as its closing bytes still go through file_; a failure there
  // returns before the file is committed.
  Status commit() {
    if (Status finished = writer_.finish(); !finished) return finished;
    return file_.commit();
  }

 private:
  files::AtomicFile file_;
  files::png::PngStreamWriter writer_;
  files::png::PngStreamHeader header_;
  std::vector<std::uint8_t> packed_;
};

}  // namespace

int zelvane::tools::reveal::runReveal(int argc, char** argv) {
  using zelvane::tools::printError;
  reveal::RevealOptions options;
  if (const auto done =
          zelvane::tools::runCommandLine(reveal::revealCommandLine(options), argc, argv))
    return *done;

  // The output is checked against the input before anything is read or opened. An input that
  // cannot be identified leaves the list empty, and the run goes on to lookAtPicture.
  std::vector<files::FileIdentity> inputs;
  if (const auto input = files::identityOf(options.input)) {
    inputs.push_back(*input);
    const auto notInput = files::checkNotAnInput(options.output, inputs);
    if (!notInput) {
      printError(kName, notInput.error());
      return 1;
    }
  }
  const auto facts = reveal::lookAtPicture(options.input);
  if (!facts) {
    printError(kName, "cannot read " + facts.error());
    return 1;
  }
  // What zelvane-render and zelvane-make recorded helps where the picture is as it was made;
  // nothing needs it.
  files::png::PngInfo info;
  // For a JPEG, or when the notes cannot be read, info keeps its defaults and the run continues
  // without recorded facts.
  if (facts->kind != reveal::PictureKind::Jpeg)
    if (const auto readInfo = files::png::readPngInfo(options.input)) info = *readInfo;
  const reveal::Recorded recorded = reveal::recordedFacts(info.texts);

  const bool animated = facts->kind == reveal::PictureKind::AnimatedPng;
  // A picture zelvane-make made, a band of rows at a time where its notes allow.
  if (facts->kind == reveal::PictureKind::Png && !options.period)
    if (const auto banded = reveal::surveyDepthInBands(options.input, recorded)) {
      StreamedOut out;
      const files::png::PngOptions shape =
          reveal::revealedPngOptions(info, banded->width, banded->height, 1);
      Status written =
          out.open(options.output, inputs, banded->width, banded->height, 1, 100, shape);
      // Each step runs only if the one before succeeded, so written still holds the first failure
      // when it is printed.
      if (written) written = out.beginFrame();
      if (written)
        written = reveal::readDepthInBands(options.input, *banded,
                                           [&out](std::span<const std::uint8_t> greys, int rows) {
                                             return out.rows(greys, rows);
                                           });
      if (written) written = out.endFrame();
      if (written) written = out.commit();
      if (!written) {
        printError(kName, written.error());
        return 1;
      }
      // The string built for the seed is a temporary that lives until the whole printf call ends,
      // so its c_str() holds long enough.
      std::printf(
          "%s: %d x %d, %s%s\n", zelvane::base::printable(options.output).c_str(), banded->width,
          banded->height, reveal::depthPictureName(banded->found).c_str(),
          recorded.makerSeed.empty()
              ? ""
              : ("; made with seed " + zelvane::base::printable(recorded.makerSeed)).c_str());
      return 0;
    }

  // Opened for an animation only; a still picture leaves it untouched.
  StreamedOut animation;
  if (animated) {
    const files::png::PngOptions shape =
        reveal::revealedPngOptions(info, facts->width, facts->height, 1);
    if (Status opened = animation.open(options.output, inputs, facts->width, facts->height,
                                       facts->frames, facts->frameDelayMs, shape);
        !opened) {
      printError(kName, opened.error());
      return 1;
    }
  }
  // Each frame's finding, for the message: one line, or one a frame for an animation.
  std::vector<std::string> said;
  std::string nothing;
  int foundFrames = 0;
  const Status read = reveal::readFrames(
      options.input, *facts, [&](int index, const base::RgbImage& picture) -> Status {
        reveal::Revealed revealed = reveal::revealPicture(picture, recorded, options.period);
        if (!animated) {
          // No output is written here, and success is returned: said staying empty is what later
          // marks the still picture as one with nothing found.
          if (!revealed.found) {
            nothing = revealed.nothing;
            return {};
          }
          const Status written =
              files::png::writePng(options.output, revealed.picture,
                                   reveal::revealedPngOptions(info, picture.width, picture.height,
                                                              revealed.groupsScale));
          if (!written) return written;
          said.push_back(std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                         ", " + revealed.said);
          return {};
        }
        foundFrames += revealed.found;
        said.push_back("frame " + std::to_string(index + 1) + ": " +
                       (revealed.found ? revealed.said : revealed.nothing));
        // A frame with nothing found is written too, so the frames in the file match the number
        // announced in the header.
        return animation.frame(revealed.picture);
      });
  if (!read) {
    // An error that starts with the input's name gets "cannot read " in front; others are printed
    // as they stand.
    printError(kName, read.error().starts_with(options.input) ? "cannot read " + read.error()
                                                              : read.error());
    return 1;
  }
  if (animated) {
    if (Status committed = animation.commit(); !committed) {
      printError(kName, committed.error());
      return 1;
    }
    std::printf("%s: %d x %d, %d frames, something found in %d\n",
                zelvane::base::printable(options.output).c_str(), facts->width, facts->height,
                facts->frames, foundFrames);
    for (const std::string& line : said) std::printf("  %s\n", line.c_str());
    // The animation has been committed by now, so status 3 here still leaves an output file,
    // unlike a still picture with nothing found.
    return foundFrames > 0 ? 0 : 3;
  }
  if (said.empty()) {
    printError(kName, options.input + ": " + nothing);
    // With a period given by the user, finding nothing counts as a failure, 1, rather than as 3.
    return options.period ? 1 : 3;
  }
  std::string made;
  // Letters and seed are named only when both were recorded; otherwise the maker's seed is used if
  // there is one, and failing that nothing is added.
  if (!recorded.letters.empty() && !recorded.seed.empty())
    made = "; made from \"" + zelvane::base::printable(recorded.letters) + "\", seed " +
           zelvane::base::printable(recorded.seed);
  else if (!recorded.makerSeed.empty())
    made = "; made with seed " + zelvane::base::printable(recorded.makerSeed);
  std::printf("%s: %s%s\n", zelvane::base::printable(options.output).c_str(), said.front().c_str(),
              made.c_str());
  return 0;
}
