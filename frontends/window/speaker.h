#pragma once
// The PC speaker's beep, through SDL audio.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace zelvane::frontends::window {

// The tone a PC AT's BIOS sounded for the bell: the timer's 1,193,182 Hz divided by 1331,
// for 31/64 of a second.
inline constexpr double kBeepHz = 1193182.0 / 1331.0;
inline constexpr double kBeepSeconds = 31.0 / 64.0;

// One beep: a square wave at kBeepHz for kBeepSeconds, signed 16-bit mono samples.
std::vector<std::int16_t> beepSamples(int sampleRate);

class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker() { close(); }

  // Starts a beep and returns at once. The first beep opens the audio device; where none
  // opens, this and every later beep is skipped without a word.
  void beep();
  // Waits until the beeps started have sounded, at most maxMs.
  void finish(int maxMs);
  void close();
  bool opened() const { return device_ != 0; }

 private:
  bool open();

  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::vector<std::int16_t> beep_;
};

}  // namespace zelvane::frontends::window
