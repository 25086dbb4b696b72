// One of each: the program's field, letter and whole picture and their same-draws floors, for
// callgrind to count (bench/instructions.sh). Each part is a function of its own, called once,
// so its inclusive count is one call's. Exits 1 if a floor does not give the program's rows.
#include <cstdio>
#include <vector>

#include "bench/draws_floor.h"
#include "bench/machine.h"
#include "program/main_loop.h"
#include "program/stereo/background.h"
#include "program/stereo/embedding.h"

namespace zelvane::bench {
namespace {

std::vector<std::uint8_t> pixels;
FloorScene scene;

[[gnu::noinline]] void programField() {
  drawBackground();
}
[[gnu::noinline]] void programLetter() {
  embedLetter(1);
}
[[gnu::noinline]] void programPicture() {
  openGraphics(0, 0);
  drawPicture();
  showDonePrompt();
}
[[gnu::noinline]] std::uint32_t floorFieldOnce() {
  return floorField(scene, pixels.data());
}
[[gnu::noinline]] void floorLetterOnce(std::uint32_t state) {
  floorLetter(scene, 1, state, pixels.data());
}
[[gnu::noinline]] void floorPictureOnce() {
  floorPicture(scene, pixels);
}

bool check(const char* what) {
  if (sameDotRows(pixels)) return true;
  std::fprintf(stderr, "the floor's %s differs from the program's\n", what);
  return false;
}

int run() {
  bool same = true;
  {
    Machine machine(Adapter::VGA, " W ");
    openGraphics(0, 0);
    programField();
    scene = sceneOfProgram(kSeed);
    pixels.assign(pc::display().graphics.pixels.size(), 0);
    const std::uint32_t afterField = floorFieldOnce();
    same = check("field") && same;
    programLetter();
    floorLetterOnce(afterField);
    same = check("letter") && same;
  }
  {
    Machine machine(Adapter::VGA, "MWB");
    openGraphics(0, 0);
    drawBackground();
    scene = sceneOfProgram(kSeed);
    closegraph();
    programPicture();
    floorPictureOnce();
    same = check("picture") && same;
  }
  return same ? 0 : 1;
}

}  // namespace
}  // namespace zelvane::bench

int main() {
  return zelvane::bench::run();
}
