// zelvane-make's models as a user gives them: files in each format, the pictures read back,
// and files that hold no model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "files/png/png_read.h"
#include "tests/harness.h"
#include "tests/maker/model_files.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::tests {
namespace {

namespace fs = std::filesystem;

const std::string kMake = ZELVANE_MAKE_EXE;
const std::string kReveal = ZELVANE_REVEAL_EXE;

ToolRun make(const TempFolder& folder, const std::string& line, const RunLimits& limits = {}) {
  return runTool(kMake, splitCommandLine(line), folder.path(), limits);
}

std::uint32_t bigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
         std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The frames an animated PNG says it has; 1 for a still one.
std::uint32_t framesOf(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = readBytes(path);
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = bigEndian32(bytes, at);
    if (std::memcmp(&bytes[at + 4], "acTL", 4) == 0) return bigEndian32(bytes, at + 8);
    at += 12 + length;
  }
  return 1;
}

// The same turned cube from every format: the very same picture for the same seed, and the
// same depth map beside it.
TEST(MakeModel, EveryFormatOfOneModelMakesTheSamePicture) {
  TempFolder folder;
  const TestMesh cube = cubeMesh();
  std::vector<std::uint32_t> first, firstDepth;
  for (const ModelFormat format : kModelFormats) {
    const std::string name = std::string("cube_") + formatName(format) + formatExtension(format);
    SCOPED_TRACE(name);
    writeModel(folder.path() / name, cube, format);
    const ToolRun run = make(folder, "--model " + name +
                                         " --view 30,25 --size 360x240 --seed 9 -o out.png "
                                         "--save-depth depth.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "out.png: 360 x 240, seed 9\n");
    const base::RgbImage picture = readPicture((folder.path() / "out.png").string());
    const PngHeader depthHeader = readPngHeader(folder.path() / "depth.png");
    EXPECT_EQ(depthHeader.bitDepth, 16);
    EXPECT_EQ(depthHeader.colourType, 0);
    const base::RgbImage depth = readPicture((folder.path() / "depth.png").string());
    if (first.empty()) {
      first = picture.pixels;
      firstDepth = depth.pixels;
      continue;
    }
    EXPECT_TRUE(picture.pixels == first);
    EXPECT_TRUE(depth.pixels == firstDepth);
  }
}

// Made into a stereogram and read back by zelvane-reveal, a sphere is a disc, nearest at its
// centre and farther ring by ring out to its rim, on the far ground.
TEST(MakeModel, ASphereReadsBackAsADiscNearestAtItsCentre) {
  TempFolder folder;
  writeModel(folder.path() / "sphere.glb", sphereMesh(48, 64), ModelFormat::Glb);
  constexpr int kW = 800, kH = 600;
  ASSERT_EQ(
      make(folder, "--model sphere.glb --size 800x600 --seed 3 --no-marks --oversample 1 -o s.png")
          .status,
      0);
  const ToolRun revealed = runTool(kReveal, {"-o", "r.png", "s.png"}, folder.path());
  ASSERT_EQ(revealed.status, 0) << revealed.err;
  const base::RgbImage depth = readPicture((folder.path() / "r.png").string());
  ASSERT_EQ(depth.width, kW);
  const double radius = (kH - 2 * 30) / 2.0;
  std::vector<double> ringSum(5, 0);
  std::vector<int> ringCount(5, 0);
  int inside = 0, raised = 0, outside = 0, ground = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 80; x < kW - 80; ++x) {
      const int grey = int(depth.pixels[std::size_t(y) * kW + std::size_t(x)] & 0xFF);
      const double r = std::hypot(x + 0.5 - kW / 2.0, y + 0.5 - kH / 2.0) / radius;
      if (r < 0.9) {
        ++inside;
        raised += grey > 64;
        if (grey > 0) {
          ringSum[std::size_t(r / 0.18)] += grey;
          ++ringCount[std::size_t(r / 0.18)];
        }
      } else if (r > 1.1) {
        ++outside;
        ground += grey <= 64;
      }
    }
  EXPECT_GT(raised, inside * 98 / 100);
  EXPECT_GT(ground, outside * 98 / 100);
  for (std::size_t ring = 1; ring < ringSum.size(); ++ring)
    EXPECT_LT(ringSum[ring] / ringCount[ring], ringSum[ring - 1] / ringCount[ring - 1] - 5)
        << "ring " << ring;
}

// A turn is an animated PNG of as many frames, and the picture's note of its options makes
// the very same file again.
TEST(MakeModel, ATurnIsOneFrameAStepAndItsNoteMakesItAgain) {
  TempFolder folder;
  writeModel(folder.path() / "cube.obj", cubeMesh(), ModelFormat::Obj);
  const ToolRun run = make(folder,
                           "--model cube.obj --view 10,-20 --perspective 35 --depth-range --turn 8 "
                           "--frame-ms 40 --size 300x200 --seed 2 -o t.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "t.png: 300 x 200, 8 frames, seed 2\n");
  EXPECT_EQ(framesOf(folder.path() / "t.png"), 8u);

  const base::Result<files::png::PngInfo> info =
      files::png::readPngInfo((folder.path() / "t.png").string());
  ASSERT_TRUE(info) << info.error();
  std::string note;
  for (const auto& text : info->texts)
    if (text.keyword == "Zelvane:make") note = text.text;
  std::vector<std::string> again = splitCommandLine(note);
  again.insert(again.end(), {"-o", "again.png"});
  ASSERT_EQ(runTool(kMake, again, folder.path()).status, 0) << note;
  EXPECT_EQ(readBytes(folder.path() / "again.png"), readBytes(folder.path() / "t.png")) << note;
}

// A file that holds no model it can draw: status 1, one line naming the file and the fault,
// nothing written. Headers that promise far more than the file holds fail before memory is
// taken for them, within an address space a reader that believed them would exceed.
TEST(MakeModel, ABadModelIsOneLineAndStatusOne) {
  TempFolder folder;
  auto text = [&](const std::string& name, const std::string& body) {
    folder.write(name, std::vector<std::uint8_t>(body.begin(), body.end()));
  };
  auto little32 = [](std::uint32_t n) {
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
  };
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  const std::string plyHeader = "ply\nformat binary_little_endian 1.0\nelement vertex ";
  const std::string plyRest =
      "\nproperty float x\nproperty float y\nproperty float z\nelement face 1\n"
      "property list uchar int vertex_indices\nend_header\n";
  text("empty.obj", "");
  text("empty.glb", "");
  text("lines.obj", triangle + "l 1 2\nl 2 3\n");
  text("points.obj", triangle);
  text("range.obj", triangle + "f 1 2 9\n");
  text("nan.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  text("huge.obj", "v 1e999 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  text("range.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
       "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
       "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n");
  text("promise.ply", plyHeader + "1000000000" + plyRest + std::string(100, '\0'));
  text("promise.stl", std::string(80, 'x') + little32(10'000'000) + std::string(100, '\0'));
  // One whole triangle of two, and part of the second.
  std::string facet(50, '\0');
  text("cut.stl", std::string(80, 'x') + little32(2) + facet + facet.substr(0, 20));
  text("nan.stl", std::string(80, 'x') + little32(1) + std::string(12, '\0') +
                      little32(0x7FC00000) + std::string(34, '\0'));
  text("missing.gltf",
       R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
       R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
       R"("buffers":[{"byteLength":36,"uri":"gone.bin"}],)"
       R"("bufferViews":[{"buffer":0,"byteLength":36}],"accessors":[{"bufferView":0,)"
       R"("componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})");
  // A glTF of one triangle whose third index, or whose point count, is more than it holds.
  auto gltf = [](const std::string& indices, int count) {
    return R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},)"
           R"("indices":1}]}],"nodes":[{"mesh":0}],"buffers":[{"byteLength":48,"uri":)"
           R"("data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA)" +
           indices +
           R"("}],"bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,)"
           R"("byteLength":12}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" +
           std::to_string(count) +
           R"(,"type":"VEC3"},{"bufferView":1,"componentType":5125,"count":3,"type":"SCALAR"}]})";
  };
  text("sound.gltf", gltf("AAAAAAEAAAACAAAA", 3));
  text("index.gltf", gltf("AAAAAAEAAAAJAAAA", 3));
  text("count.gltf", gltf("AAAAAAEAAAACAAAA", 30'000'000));
  text("promise.glb", "glTF" + little32(2) + little32(4'000'000) + little32(100) + "JSON{}");
  text("model.txt", triangle + "f 1 2 3\n");
  struct Case {
    const char* file;
    const char* says;
  };
  const Case kCases[] = {
      {"empty.obj", "empty.obj: the file is empty"},
      {"empty.glb", "empty.glb: the file is empty"},
      {"lines.obj", "lines.obj: the model holds no triangles"},
      {"points.obj", "points.obj: the model holds no triangles"},
      {"range.obj", "range.obj: line 4: a face names point 9 of 3"},
      {"range.ply", "range.ply: face 1 names point 8 of 3"},
      {"nan.obj", "nan.obj: line 1: a point has a coordinate that is not a finite number"},
      {"huge.obj", "huge.obj: line 1: a point has a coordinate that is not a finite number"},
      {"nan.stl", "nan.stl: triangle 1 has a coordinate that is not a finite number"},
      {"promise.ply", "promise.ply: the header promises 1000000000 vertex and 1 face"},
      {"promise.stl", "promise.stl: the header promises 10000000 triangles"},
      {"cut.stl", "cut.stl: the header promises 2 triangles (184 bytes), the file has 154"},
      {"missing.gltf", "gone.bin"},
      {"promise.glb", "promise.glb: the header promises 4000000 bytes"},
      {"index.gltf", "index.gltf: not a glTF model it can read: index 3 names point 10 of 3"},
      {"count.gltf",
       "count.gltf: not a glTF model it can read: accessor 0 promises 30000000 "
       "elements, more than its 36-byte view holds"},
      {"model.txt", "model.txt: not a model this reads"},
      {"absent.obj", "absent.obj: "},
      {"sound.gltf --size 16384x16384 --oversample 4", "more than 536870912: lower --size"},
  };
  // The sound one of them draws, so what fails in the others is what was changed.
  ASSERT_EQ(make(folder, "--model sound.gltf -o sound.png").status, 0);
  const std::set<std::string> before = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      names.insert(entry.path().filename());
    return names;
  }();
  RunLimits limits;
  // Sanitizers reserve terabytes of address space: there the cases run without the limit.
#if !defined(__SANITIZE_ADDRESS__)
  limits.addressSpaceBytes = std::uint64_t(1) << 30;
#endif
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const ToolRun run =
        make(folder, std::string("--model ") + c.file + " -o out.png --save-depth d.png", limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.rfind("zelvane-make: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      after.insert(entry.path().filename());
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace zelvane::tests
