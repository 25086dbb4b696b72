// The program's picture code, in-process, on the headless front end.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "analysis/depth_map.h"
#include "app/main_loop.h"
#include "common/records.h"
#include "files/png_write.h"
#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/sixel_picture.h"
#include "glyphs/glyph_file.h"
#include "pc/display.h"
#include "pc/graphics.h"
#include "pc/headless.h"
#include "pc/host.h"
#include "stereo/background.h"
#include "stereo/embedding.h"

namespace {

using namespace zelvane;
using platform::Adapter;

// A machine with the clock stopped and the glyphs of `letters` loaded from the real file.
class Machine {
 public:
  explicit Machine(Adapter adapter, const char* letters = "MWB") : frontEnd_(adapter) {
    platform::resetDisplay();
    resetRecords();
    platform::setFrontEnd(&frontEnd_);
    platform::setClock([] { return 4711; });
    platform::redirectFile("zlvv1.dat", ZELVANE_GLYPH_FILE);
    std::memcpy(letterChoice.slots, letters, 3);
    loadGlyphs();
    std::memcpy(loaded_, glyphBitmaps, sizeof loaded_);
  }
  ~Machine() {
    closegraph();
    platform::redirectFile("zlvv1.dat", "");
    platform::setClock(nullptr);
    platform::setFrontEnd(nullptr);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // embedLetter uses its bitmap up; the program loads it afresh for every picture.
  void restoreGlyphs() { std::memcpy(glyphBitmaps, loaded_, sizeof loaded_); }

 private:
  platform::HeadlessFrontEnd frontEnd_;
  GlyphBitmap loaded_[3];
};

void drawBackgroundAt(benchmark::State& state, Adapter adapter) {
  Machine machine(adapter);
  openGraphics(0, 0);
  for (auto _ : state) {
    drawBackground();
    benchmark::DoNotOptimize(platform::display().graphics.pixels.data());
  }
}
BENCHMARK_CAPTURE(drawBackgroundAt, cga_640x200, Adapter::CGA)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawBackgroundAt, ega_640x350, Adapter::EGA)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawBackgroundAt, vga_640x480, Adapter::VGA)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawBackgroundAt, herc_720x348, Adapter::Hercules)->Unit(benchmark::kMicrosecond);

void embedBoldLetter(benchmark::State& state) {
  Machine machine(Adapter::VGA, " W ");
  openGraphics(0, 0);
  drawBackground();
  for (auto _ : state) {
    machine.restoreGlyphs();
    embedLetter(1);
    benchmark::DoNotOptimize(platform::display().graphics.pixels.data());
  }
  state.SetLabel("W in the middle slot, 640x480");
}
BENCHMARK(embedBoldLetter)->Unit(benchmark::kMicrosecond);

// What the main loop does for one picture, without the dialog and the keyboard.
void wholePicture(benchmark::State& state) {
  Machine machine(Adapter::VGA, "MWB");
  for (auto _ : state) {
    machine.restoreGlyphs();
    openGraphics(0, 0);
    drawPicture();
    showDonePrompt();
    benchmark::DoNotOptimize(platform::display().graphics.pixels.data());
    closegraph();
  }
  state.SetLabel("MWB, 640x480");
}
BENCHMARK(wholePicture)->Unit(benchmark::kMicrosecond);

// The in-process floor the figures above and below are read against: one copy of the
// framebuffer, all a front end must do to take a picture.
void copyFramebuffer(benchmark::State& state) {
  Machine machine(Adapter::VGA);
  openGraphics(0, 0);
  drawBackground();
  std::vector<std::uint8_t> copy(platform::display().graphics.pixels.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), platform::display().graphics.pixels.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("640x480");
}
BENCHMARK(copyFramebuffer)->Unit(benchmark::kMicrosecond);

// The picture the encoders take: MWB at the done prompt.
platform::IndexedImage donePicture() {
  Machine machine(Adapter::VGA, "MWB");
  openGraphics(0, 0);
  drawBackground();
  embedLetter(2);
  embedLetter(1);
  embedLetter(0);
  const platform::IndexedImage image = platform::framebufferImage();
  closegraph();
  return image;
}

// The done picture encoded with options, again and again.
void encodeDonePicture(benchmark::State& state, const platform::PngOptions& options) {
  const platform::IndexedImage image = donePicture();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    if (!platform::encodePng(image, options, out)) state.SkipWithError("cannot encode");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
  state.SetLabel("MWB, 640x480 at scale " + std::to_string(options.scale) +
                 (options.level == platform::kPngLevelForFiles
                      ? std::string()
                      : ", level " + std::to_string(options.level)));
}

void encodePngAtScale(benchmark::State& state) {
  platform::PngOptions options;
  options.scale = int(state.range(0));
  encodeDonePicture(state, options);
}
BENCHMARK(encodePngAtScale)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The compression levels the writer could take, to choose among in one run.
void pngLevel(benchmark::State& state) {
  platform::PngOptions options;
  options.scale = int(state.range(0));
  options.level = int(state.range(1));
  encodeDonePicture(state, options);
}
BENCHMARK(pngLevel)
    ->ArgsProduct({{1, 8}, {0, 1, 3, 6}})
    ->ArgNames({"scale", "level"})
    ->Unit(benchmark::kMicrosecond);

void kittyEncoder(benchmark::State& state) {
  const platform::IndexedImage image = donePicture();
  std::string out;
  for (auto _ : state) {
    out = platform::terminal::kittyPicture(image);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
  state.SetLabel("MWB, 640x480");
}
BENCHMARK(kittyEncoder)->Unit(benchmark::kMicrosecond);

void sixelEncoder(benchmark::State& state) {
  const platform::IndexedImage image = donePicture();
  std::string out;
  for (auto _ : state) {
    out = platform::terminal::sixelPicture(image);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
  state.SetLabel("MWB, 640x480");
}
BENCHMARK(sixelEncoder)->Unit(benchmark::kMicrosecond);

// What the program reads for a picture: three records of the glyph file.
void glyphFileLoad(benchmark::State& state) {
  Machine machine(Adapter::VGA, "MWB");
  for (auto _ : state) {
    loadGlyphs();
    benchmark::DoNotOptimize(glyphBitmaps);
  }
  state.SetLabel("MWB");
}
BENCHMARK(glyphFileLoad)->Unit(benchmark::kMicrosecond);

// The decoder the tests and zelvane-reveal use, on the largest screen.
void findShifts720x480(benchmark::State& state) {
  constexpr int kWidth = 720, kHeight = 480, kPeriod = 119;
  std::mt19937 random(1);
  std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = kWidth - 1; x >= 0; --x) {
      const int shift = x > 200 && x < 380 && y > 100 && y < 300 ? kPeriod - 5 : kPeriod;
      std::uint32_t& pixel = pixels[std::size_t(y) * kWidth + x];
      pixel = x + shift < kWidth ? pixels[std::size_t(y) * kWidth + x + shift] : random() & 1;
    }
  for (auto _ : state) {
    const analysis::DepthMap map =
        analysis::findShifts(pixels, kWidth, kHeight, analysis::searchNear(kPeriod));
    benchmark::DoNotOptimize(map.shifts.data());
  }
}
BENCHMARK(findShifts720x480)->Unit(benchmark::kMillisecond);

}  // namespace
