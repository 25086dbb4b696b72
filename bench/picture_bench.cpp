// The program's picture code, in-process, on the headless front end.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "analysis/depth_map.h"
#include "bench/draws_floor.h"
#include "bench/machine.h"
#include "files/png/png_write.h"
#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/sixel_picture.h"
#include "pc/display.h"
#include "pc/graphics.h"
#include "pc/headless.h"
#include "pc/host.h"
#include "program/glyphs/glyph_file.h"
#include "program/main_loop.h"
#include "program/records.h"
#include "program/stereo/background.h"
#include "program/stereo/embedding.h"

namespace {

using namespace zelvane;
using bench::kSeed;
using bench::Machine;
using bench::sameDotRows;
using pc::Adapter;

void drawBackgroundAt(benchmark::State& state, Adapter adapter) {
  Machine machine(adapter);
  openGraphics(0, 0);
  for (auto _ : state) {
    drawBackground();
    benchmark::DoNotOptimize(pc::display().graphics.pixels.data());
  }
}
BENCHMARK_CAPTURE(drawBackgroundAt, cga_640x200, Adapter::CGA)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawBackgroundAt, ega_640x350, Adapter::EGA)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawBackgroundAt, vga_640x480, Adapter::VGA)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawBackgroundAt, herc_720x348, Adapter::Hercules)->Unit(benchmark::kMicrosecond);

// drawBackgroundAt/vga_640x480's floor: its dots' draws and writes as a plain loop, checked
// once to give the program's dot rows.
void fieldFloor(benchmark::State& state) {
  Machine machine(Adapter::VGA);
  openGraphics(0, 0);
  drawBackground();
  const bench::FloorScene scene = bench::sceneOfProgram(kSeed);
  std::vector<std::uint8_t> pixels(pc::display().graphics.pixels.size());
  bench::floorField(scene, pixels.data());
  if (!sameDotRows(pixels)) state.SkipWithError("the floor's field differs from the program's");
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::floorField(scene, pixels.data()));
    benchmark::ClobberMemory();
  }
  state.SetLabel("640x480");
}
BENCHMARK(fieldFloor)->Unit(benchmark::kMicrosecond);

void embedBoldLetter(benchmark::State& state) {
  Machine machine(Adapter::VGA, " W ");
  openGraphics(0, 0);
  drawBackground();
  for (auto _ : state) {
    machine.restoreGlyphs();
    embedLetter(1);
    benchmark::DoNotOptimize(pc::display().graphics.pixels.data());
  }
  state.SetLabel("W in the middle slot, 640x480");
}
BENCHMARK(embedBoldLetter)->Unit(benchmark::kMicrosecond);

// embedBoldLetter's floor, checked once against the program's W on the same field.
void letterFloor(benchmark::State& state) {
  Machine machine(Adapter::VGA, " W ");
  openGraphics(0, 0);
  drawBackground();
  const bench::FloorScene scene = bench::sceneOfProgram(kSeed);
  embedLetter(1);
  std::vector<std::uint8_t> pixels(pc::display().graphics.pixels.size());
  const std::uint32_t afterField = bench::floorField(scene, pixels.data());
  bench::floorLetter(scene, 1, afterField, pixels.data());
  if (!sameDotRows(pixels)) state.SkipWithError("the floor's letter differs from the program's");
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::floorLetter(scene, 1, afterField, pixels.data()));
    benchmark::ClobberMemory();
  }
  state.SetLabel("W in the middle slot, 640x480");
}
BENCHMARK(letterFloor)->Unit(benchmark::kMicrosecond);

// What the main loop does for one picture, without the dialog and the keyboard.
void wholePicture(benchmark::State& state) {
  Machine machine(Adapter::VGA, "MWB");
  for (auto _ : state) {
    machine.restoreGlyphs();
    openGraphics(0, 0);
    drawPicture();
    showDonePrompt();
    benchmark::DoNotOptimize(pc::display().graphics.pixels.data());
    closegraph();
  }
  state.SetLabel("MWB, 640x480");
}
BENCHMARK(wholePicture)->Unit(benchmark::kMicrosecond);

// wholePicture's floor: the mode's clear, the same draws and writes of the field and the
// three letters, the bottom band's clear; checked once to give the program's dot rows, the
// crossed-eyes picture too. The text and the guide marks, about a thousand pixels, it leaves out.
void sameDrawsFloor(benchmark::State& state) {
  Machine machine(Adapter::VGA, "MWB");
  std::vector<std::uint8_t> pixels;
  bench::FloorScene scene;
  for (const bool crossEyed : {true, false}) {
    viewingChoice.crossEyed = crossEyed;
    machine.restoreGlyphs();
    openGraphics(0, 0);
    drawBackground();
    scene = bench::sceneOfProgram(kSeed);
    closegraph();
    openGraphics(0, 0);
    drawPicture();
    bench::floorPicture(scene, pixels);
    if (!sameDotRows(pixels)) state.SkipWithError("the floor's picture differs from the program's");
    closegraph();
  }
  for (auto _ : state) {
    bench::floorPicture(scene, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetLabel("MWB, 640x480");
}
BENCHMARK(sameDrawsFloor)->Unit(benchmark::kMicrosecond);

// The picture the encoders take: MWB at the done prompt.
base::IndexedImage donePicture() {
  Machine machine(Adapter::VGA, "MWB");
  openGraphics(0, 0);
  drawBackground();
  embedLetter(2);
  embedLetter(1);
  embedLetter(0);
  const base::IndexedImage image = pc::framebufferImage();
  closegraph();
  return image;
}

// The done picture encoded with options, again and again.
void encodeDonePicture(benchmark::State& state, const files::png::PngOptions& options) {
  const base::IndexedImage image = donePicture();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    if (!files::png::encodePng(image, options, out)) state.SkipWithError("cannot encode");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
  state.SetLabel("MWB, 640x480 at scale " + std::to_string(options.scale) +
                 (options.level == files::png::kPngLevelForFiles
                      ? std::string()
                      : ", level " + std::to_string(options.level)));
}

void encodePngAtScale(benchmark::State& state) {
  files::png::PngOptions options;
  options.scale = int(state.range(0));
  encodeDonePicture(state, options);
}
BENCHMARK(encodePngAtScale)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The compression levels the writer could take, to choose among in one run.
void pngLevel(benchmark::State& state) {
  files::png::PngOptions options;
  options.scale = int(state.range(0));
  options.level = int(state.range(1));
  encodeDonePicture(state, options);
}
BENCHMARK(pngLevel)
    ->ArgsProduct({{1, 8}, {0, 1, 3, 6}})
    ->ArgNames({"scale", "level"})
    ->Unit(benchmark::kMicrosecond);

void kittyEncoder(benchmark::State& state) {
  const base::IndexedImage image = donePicture();
  std::string out;
  for (auto _ : state) {
    out = frontends::terminal::kittyPicture(image);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
  state.SetLabel("MWB, 640x480");
}
BENCHMARK(kittyEncoder)->Unit(benchmark::kMicrosecond);

void sixelEncoder(benchmark::State& state) {
  const base::IndexedImage image = donePicture();
  std::string out;
  for (auto _ : state) {
    out = frontends::terminal::sixelPicture(image);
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
