// zelvane-make's models: a sphere of a million triangles read alone in this process, and made
// into a 1920 x 1080 picture by the whole zelvane-make process, from each binary format and
// OBJ. The picture's time over the reading's shows what the view, the z-buffer and the
// stereogram add to a model's reading.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "maker/model_file.h"
#include "tests/maker/model_files.h"

namespace {

namespace fs = std::filesystem;
using zelvane::tests::ModelFormat;

// The sphere in each format, written once for every case, removed at exit.
class Models {
 public:
  Models() {
    char name[] = "/tmp/zelvane-model-bench-XXXXXX";
    if (::mkdtemp(name) == nullptr) return;
    folder_ = name;
    // 708 rings of 708 segments: 1,001,112 triangles.
    const zelvane::tests::TestMesh sphere = zelvane::tests::sphereMesh(708, 708);
    for (const ModelFormat format :
         {ModelFormat::Glb, ModelFormat::StlBinary, ModelFormat::PlyBinary, ModelFormat::Obj})
      zelvane::tests::writeModel(path(format), sphere, format);
  }
  ~Models() {
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  std::string path(ModelFormat format) const {
    return (folder_ / (std::string("sphere_") + zelvane::tests::formatName(format) +
                       zelvane::tests::formatExtension(format)))
        .string();
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

const Models& models() {
  static const Models made;
  return made;
}

constexpr ModelFormat kFormats[] = {ModelFormat::Glb, ModelFormat::StlBinary,
                                    ModelFormat::PlyBinary, ModelFormat::Obj};

void readAlone(benchmark::State& state) {
  const ModelFormat format = kFormats[state.range(0)];
  const std::string path = models().path(format);
  for (auto _ : state) {
    const zelvane::base::Result<zelvane::maker::Mesh> mesh = zelvane::maker::readModel(path);
    if (!mesh) {
      state.SkipWithError(mesh.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(mesh->corners.data());
  }
  state.SetLabel(zelvane::tests::formatName(format));
}
BENCHMARK(readAlone)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void wholePicture(benchmark::State& state) {
  const ModelFormat format = kFormats[state.range(0)];
  const std::string model = models().path(format);
  const std::string output = (models().folder() / "picture.png").string();
  const char* argv[] = {ZELVANE_MAKE_EXE, "--model", model.c_str(), "--size",       "1920x1080",
                        "--seed",         "1",       "-o",          output.c_str(), nullptr};
  long peakKilobytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      ::execv(argv[0], const_cast<char* const*>(argv));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("zelvane-make failed");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
  }
  state.counters["peak_rss_MB"] = double(peakKilobytes) / 1024.0;
  state.SetLabel(std::string(zelvane::tests::formatName(format)) + ", 1920x1080");
}
BENCHMARK(wholePicture)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
