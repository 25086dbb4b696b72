// zelvane-make: a stereogram of any depth map, text or texture, as a PNG.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/text.h"
#include "files/atomic_file.h"
#include "files/png/png_stream.h"
#include "maker/depth_png.h"
#include "maker/model_depth.h"
#include "maker/model_file.h"
#include "maker/picture.h"
#include "maker/png_sources.h"
#include "maker/text_depth.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/tool_main.h"
#include "tools/make/make_options.h"

namespace {

using zelvane::tools::make::MakeOptions;
namespace maker = zelvane::maker;
namespace files = zelvane::files;

// A note for the picture in Latin-1, as PNG texts are: other characters as \uXXXX, controls
// and bytes that are not UTF-8 (a file name can hold any) as \xNN.
std::string latin1Note(const std::string& utf8) {
  std::string out;
  char escape[16];
  for (std::size_t i = 0; i < utf8.size();) {
    // A byte that starts no whole sequence stands alone; the next is read afresh.
    const zelvane::base::CodePoint point = zelvane::base::decodeUtf8(utf8, i);
    const bool whole = point.length > 0;
    const char32_t code = whole ? point.code : static_cast<unsigned char>(utf8[i]);
    i += whole ? std::size_t(point.length) : 1;
    if (!whole || code < 0x20 || (code >= 0x7F && code < 0xA0)) {
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(code));
      out += escape;
    } else if (code < 0x100) {
      out += char(code);
    } else {
      std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(code));
      out += escape;
    }
  }
  return out;
}

// What the PNG writer gives, gathered into large writes to the file.
class FileSink {
 public:
  explicit FileSink(files::AtomicFile& file) : file_(file) { buffer_.reserve(kBytes); }
  zelvane::base::Status write(std::span<const std::uint8_t> bytes) {
    // What is waiting goes out first when the new bytes would not fit, so the file gets them in
    // the order they came. A piece of kBytes or more then skips the buffer: with 10 bytes waiting,
    // a piece of 300000 causes a write of 10 and then one of 300000.
    if (buffer_.size() + bytes.size() > kBytes)
      if (zelvane::base::Status flushed = flush(); !flushed) return flushed;
    if (bytes.size() >= kBytes) return file_.write(bytes);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return {};
  }
  // Has to be called once more after the last write, as there is no destructor to send the tail.
  // The buffer is emptied even when the write fails, so the same bytes are not tried again.
  zelvane::base::Status flush() {
    zelvane::base::Status written = file_.write(buffer_);
    buffer_.clear();
    return written;
  }

 private:
  static constexpr std::size_t kBytes = 1 << 18;
  // Held by reference: the file has to outlive the sink.
  files::AtomicFile& file_;
  std::vector<std::uint8_t> buffer_;
};

constexpr const char* kName = "zelvane-make";

int fail(const std::string& error) {
  zelvane::tools::printError(kName, error);
  return 1;
}

int run(int argc, char** argv) {
  MakeOptions options;
  if (const std::optional<int> status = zelvane::tools::runCommandLine(
          zelvane::tools::make::makeCommandLine(options), argc, argv))
    return *status;

  // Every input is looked at, and the picture's size checked, before anything is made.
  std::vector<files::FileIdentity> inputs;
  auto noteInput = [&](const std::string& path) {
    if (const auto identity = files::identityOf(path)) inputs.push_back(*identity);
  };
  int sourceWidth = 1920, sourceHeight = 1080;
  // The maps are opened here to find a bad one early and to learn the size, then let go; openDepth
  // opens them anew when the picture reaches them. The first map alone sets the default size.
  for (std::size_t i = 0; i < options.depthFiles.size(); ++i) {
    const zelvane::base::Result<std::unique_ptr<maker::DepthRows>> depth =
        maker::openDepthMap(options.depthFiles[i], options.farWhite);
    if (!depth) return fail(depth.error());
    if (i == 0) sourceWidth = (*depth)->width(), sourceHeight = (*depth)->height();
    noteInput(options.depthFiles[i]);
  }
  maker::PictureRequest request;
  // Width and height fall back separately: with a first map of 800 x 600 and a width of 1600
  // given, the picture is 1600 x 600. Without depth files the fallback is 1920 x 1080.
  request.width = options.width.value_or(sourceWidth);
  request.height = options.height.value_or(sourceHeight);
  request.viewing = options.viewing;
  request.farWhite = options.farWhite;
  request.marks = options.marks;
  // A model gives turnFrames frames, text gives one, and depth maps give one apiece, which is why
  // openDepth can use the frame number as an index into depthFiles.
  request.frames = !options.model.empty() ? options.view.turnFrames
                   : options.text         ? 1
                                          : int(options.depthFiles.size());
  request.frameDelayMs = options.frameMs;
  // More threads than cores would only cost each its rows' memory.
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  // hardware_concurrency may answer 0 when it cannot tell, so cores is at least 1. Asking for 64
  // threads on 8 cores gives 8; a count of 0 is passed on as 0.
  request.threads = options.threads > 0 ? std::min(options.threads, cores) : 0;
  request.oversample = options.oversample;
  request.freshDots = options.freshDots;
  request.fit = options.fit;
  if (zelvane::base::Status fits = maker::checkRequest(request); !fits) return fail(fits.error());
  const maker::Geometry geometry(options.viewing);

  std::optional<maker::Surface> surface;
  double textureScale = 1;
  if (!options.texture.empty()) {
    zelvane::base::Result<maker::Tile> tile = maker::readTexture(
        options.texture, maker::tileWidthFor(options.viewing, options.oversample), request.height,
        options.oversample);
    if (!tile) return fail(tile.error());
    noteInput(options.texture);
    // Read before the tile is moved from on the next line.
    textureScale = tile->scale;
    surface = maker::Surface::texture(std::move(*tile));
  } else {
    surface = maker::Surface::dots(options.dots);
  }
  // The model is read whole and its frames drawn one at a time, as the picture reaches them.
  std::optional<maker::Mesh> mesh;
  std::unique_ptr<maker::ModelDepth> modelDepth;
  // With an oversample of 4, savedDepth takes values 2, 6, 10 and so on of firstFrame, one from
  // each group of four.
  std::vector<std::uint16_t> firstFrame, savedDepth;
  if (!options.model.empty()) {
    if (zelvane::base::Status fits =
            maker::checkModelView(options.view, request.width, request.height, request.oversample);
        !fits)
      return fail(fits.error());
    zelvane::base::Result<maker::Mesh> read = maker::readModel(options.model);
    if (!read) return fail(read.error());
    noteInput(options.model);
    mesh = std::move(*read);
    // Drawn at every column the rows are linked at, and so already the picture's shape.
    modelDepth = std::make_unique<maker::ModelDepth>(*mesh, options.view, request.width,
                                                     request.height, request.oversample);
    request.fit = maker::Fit::Stretch;
    // Frame 0 is drawn now because the saved depth map is taken from it; openDepth later hands out
    // this copy rather than drawing it again.
    firstFrame = modelDepth->frame(0, request.threads);
    // The picture's own pixels of it: each one's middle column.
    if (!options.saveDepth.empty())
      for (std::size_t i = std::size_t(request.oversample / 2); i < firstFrame.size();
           i += std::size_t(request.oversample))
        savedDepth.push_back(firstFrame[i]);
  }
  std::unique_ptr<maker::DepthRows> textRows;
  int textSize = 0;
  if (options.text) {
    const std::string font = options.font.empty() ? maker::kDefaultFont : options.font;
    const maker::TextPlace place{request.width, request.height,
                                 std::max(geometry.farSeparation(), geometry.nearSeparation()),
                                 options.textSize};
    // textSize receives the size the text was made at, which the warning further down compares
    // with the size asked for.
    zelvane::base::Result<std::unique_ptr<maker::DepthRows>> rows =
        maker::textDepth(*options.text, font, place, &textSize);
    if (!rows) return fail(rows.error());
    textRows = std::move(*rows);
    noteInput(font);
  }

  const bool seedGiven = options.seed.has_value();
  // Settled once here, so that the picture, its notes and the closing line agree on the seed even
  // when it was drawn at random.
  const std::uint32_t seed = options.seed.value_or(std::random_device{}());
  request.seed = seed;
  // An inch is 0.0254 m, and adding 0.5 rounds to the nearest: 96 dpi is 3779.5 pixels a metre,
  // stored as 3780.
  request.pixelsPerMetre = std::uint32_t(options.viewing.dpi / 0.0254 + 0.5);
  request.texts = {
      {"Software", std::string("zelvane-make ") + zelvane::tools::kVersion},
      {"Zelvane:make", latin1Note(zelvane::tools::make::describeOptions(
                           options, seed, request.width, request.height))},
      {"Zelvane:seed", std::to_string(seed)},
      {"Zelvane:separations", "far " + std::to_string(geometry.farSeparation()) + " near " +
                                  std::to_string(geometry.nearSeparation())},
  };

  files::AtomicFile file;
  // The list of inputs has to be complete by now: a source noted after this open would not be
  // among those it is given.
  if (zelvane::base::Status opened = file.open(options.output, inputs); !opened)
    return fail(opened.error());
  FileSink sink(file);
  files::png::PngStreamWriter writer(
      [&sink](std::span<const std::uint8_t> bytes) { return sink.write(bytes); });
  const maker::OpenDepth openDepth =
      [&](int frame) -> zelvane::base::Result<std::unique_ptr<maker::DepthRows>> {
    // The rows are moved out and cannot be handed out a second time; a text picture has one frame.
    if (textRows) return std::move(textRows);
    // Frame 0 gives away firstFrame in the same way; later frames are drawn when they are asked
    // for.
    if (modelDepth)
      return std::unique_ptr<maker::DepthRows>(std::make_unique<maker::HeldDepth>(
          modelDepth->width(), modelDepth->height(),
          frame == 0 ? std::move(firstFrame) : modelDepth->frame(frame, request.threads)));
    return maker::openDepthMap(options.depthFiles[std::size_t(frame)], options.farWhite);
  };
  // A failure leaves the file as it was: the temporary goes with `file`.
  if (zelvane::base::Status made = maker::makePicture(request, *surface, openDepth, writer); !made)
    return fail(made.error());
  // The sink may still hold up to kBytes of the picture, which must reach the file before the
  // commit.
  if (zelvane::base::Status flushed = sink.flush(); !flushed) return fail(flushed.error());
  // The depth map beside it, kept only when both are whole.
  files::AtomicFile depthFile;
  if (!options.saveDepth.empty()) {
    if (zelvane::base::Status opened = depthFile.open(options.saveDepth, inputs); !opened)
      return fail(opened.error());
    if (zelvane::base::Status written = maker::writeDepthPng(
            request.width, request.height, savedDepth,
            [&](std::span<const std::uint8_t> bytes) { return depthFile.write(bytes); });
        !written)
      return fail(written.error());
  }
  // Neither commit comes until both files are fully written, so a failure above leaves both names
  // as they were.
  if (zelvane::base::Status committed = file.commit(); !committed) return fail(committed.error());
  if (!options.saveDepth.empty())
    if (zelvane::base::Status committed = depthFile.commit(); !committed)
      return fail(committed.error());
  // Said once the picture is there: a failure is one line of its own.
  std::vector<std::string> warnings = maker::hardToSee(request);
  if (options.textSize > textSize)
    warnings.push_back("the text does not fit at " + std::to_string(options.textSize) +
                       " pixels inside the width that can show depth: made at " +
                       std::to_string(textSize));
  // A texture repeats at the far plane's separation, whatever its own size.
  char scaled[128];
  // Dots leave textureScale at 1, and a scale from 0.5 to 2 gives no warning. A scale of 0.4 is
  // told as 0.40 of its size, one of 3 as 3.0 times.
  if (textureScale < 0.5)
    std::snprintf(scaled, sizeof scaled,
                  "the texture is shrunk to %.2f of its size to repeat at the far plane's "
                  "separation, %d pixels: its detail is lost",
                  textureScale, geometry.farSeparation());
  if (textureScale > 2)
    std::snprintf(scaled, sizeof scaled,
                  "the texture is enlarged %.1f times to repeat at the far plane's separation, "
                  "%d pixels: it looks coarse",
                  textureScale, geometry.farSeparation());
  // The same two tests again, as scaled holds text only when one of them was met.
  if (textureScale < 0.5 || textureScale > 2) warnings.push_back(scaled);
  for (const std::string& warning : warnings)
    zelvane::tools::printError(kName, "warning: " + warning);

  // The strings built among the arguments live until printf returns, so their c_str pointers stay
  // good.
  std::printf("%s: %d x %d%s, seed %u%s\n", zelvane::base::printable(options.output).c_str(),
              request.width, request.height,
              request.frames > 1 ? (", " + std::to_string(request.frames) + " frames").c_str() : "",
              unsigned{seed}, seedGiven ? "" : " (give --seed to make it again)");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zelvane::tools::runMain(kName, run, argc, argv);
}
