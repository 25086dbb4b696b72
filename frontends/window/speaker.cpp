#include "frontends/window/speaker.h"

#include <cmath>

#include "frontends/window/muted_stderr.h"

namespace zelvane::frontends::window {

namespace {

constexpr std::int16_t kAmplitude = 6000;

}  // namespace

std::vector<std::int16_t> beepSamples(int sampleRate) {
  const auto count = static_cast<std::size_t>(std::lround(kBeepSeconds * sampleRate));
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Whole half-periods counted from the start, so the wave is high for the first one.
    const auto halfPeriods = static_cast<long long>(2.0 * kBeepHz * double(i) / sampleRate);
    samples[i] = halfPeriods % 2 == 0 ? kAmplitude : std::int16_t(-kAmplitude);
  }
  return samples;
}

bool Speaker::open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  // The bell is optional: a missing sound card's lines must not reach the user's terminal.
  const MutedStandardError muted;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to what the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  beep_ = beepSamples(wanted.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Speaker::beep() {
  if (!open()) return;
  const auto beepBytes = Uint32(beep_.size() * sizeof beep_[0]);
  // A PC beeped each bell in full before going on; here the program runs on, so bells rung
  // faster than they sound are let go beyond the one waiting.
  if (SDL_GetQueuedAudioSize(device_) > beepBytes) return;
  SDL_QueueAudio(device_, beep_.data(), beepBytes);
}

void Speaker::finish(int maxMs) {
  if (device_ == 0) return;
  const Uint64 deadline = SDL_GetTicks64() + Uint64(maxMs);
  while (SDL_GetQueuedAudioSize(device_) > 0 && SDL_GetTicks64() < deadline) SDL_Delay(10);
}

void Speaker::close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

}  // namespace zelvane::frontends::window
