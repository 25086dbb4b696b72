// The bell through SDL's disk audio driver, which writes the samples the device would play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/window/speaker.h"

namespace zelvane::frontends::window {
namespace {

struct Sound {
  int soundingSamples = 0;  // from the first sample that is not silence to the last
  int signChanges = 0;      // within them
  bool twoLevels = true;    // every sounding sample at +A or -A
};

Sound analyse(const std::vector<std::int16_t>& samples) {
  Sound sound;
  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  std::size_t end = samples.size();
  while (end > first && samples[end - 1] == 0) --end;
  if (first == end) return sound;
  sound.soundingSamples = int(end - first);
  const int level = std::abs(int(samples[first]));
  for (std::size_t i = first; i < end; ++i) {
    if (std::abs(int(samples[i])) != level) sound.twoLevels = false;
    if (i > first && (samples[i] < 0) != (samples[i - 1] < 0)) ++sound.signChanges;
  }
  return sound;
}

// Rings `beeps` bells in a row through the disk driver and reads back what it wrote.
std::vector<std::int16_t> ringOnDisk(int beeps) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("zelvane-speaker-" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  {
    Speaker speaker;
    for (int i = 0; i < beeps; ++i) speaker.beep();
    EXPECT_TRUE(speaker.opened());
    speaker.finish(5000);
    // What the queue handed to the device is written a buffer later.
    SDL_Delay(200);
  }
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream file(path, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t sample = 0;
  while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  std::filesystem::remove(path);
  return samples;
}

TEST(Speaker, BeepsAsASquareWaveNear900HzForHalfASecond) {
  const Sound sound = analyse(ringOnDisk(1));
  const double seconds = sound.soundingSamples / 44100.0;
  EXPECT_NEAR(seconds, kBeepSeconds, 0.002);
  EXPECT_TRUE(sound.twoLevels);
  // Two sign changes a period.
  EXPECT_NEAR(sound.signChanges / 2.0 / seconds, 896.0, 5.0);
}

TEST(Speaker, BellsRungFasterThanTheySoundKeepOneWaiting) {
  const Sound sound = analyse(ringOnDisk(6));
  EXPECT_NEAR(sound.soundingSamples / 44100.0, 2 * kBeepSeconds, 0.005);
}

[[noreturn]] void beepWithoutASoundCard() {
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  // ALSA finds no configuration, so it opens nothing and says so on stderr.
  ::setenv("ALSA_CONFIG_PATH", "/nonexistent/zelvane-test.conf", 1);
  Speaker speaker;
  speaker.beep();
  speaker.beep();
  std::_Exit(speaker.opened() ? 1 : 0);
}

TEST(Speaker, WithNoAudioDeviceIsSilentAndSaysNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(beepWithoutASoundCard(), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace zelvane::frontends::window
