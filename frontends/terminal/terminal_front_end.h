#pragma once
// The display model shown on an xterm-like terminal, its keys read from it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/image.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/picture_probe.h"
#include "frontends/terminal/screen_writer.h"
#include "frontends/terminal/terminal_io.h"
#include "pc/front_end.h"

namespace zelvane::platform::terminal {

struct TerminalSettings {
  int inputFd = 0;
  int outputFd = 1;
  bool handleSignals = true;
  int probeTimeoutMs = 300;
  // Set: taken as the answer instead of asking the terminal.
  std::optional<PictureProtocol> protocol;
  // Probe and pictures go through it to the terminal outside.
  Multiplexer multiplexer = Multiplexer::None;
};

class TerminalFrontEnd final : public FrontEnd {
 public:
  // Takes the terminal over (raw mode, and the restore on every way out) and asks it about
  // pictures; null when the input is not a terminal. Keys typed before the replies came are
  // put in display().keys.
  static std::unique_ptr<TerminalFrontEnd> open(const TerminalSettings& settings);
  ~TerminalFrontEnd() override;

  Adapter probeAdapter() override;
  void waitForKey() override;
  void pollKeys() override;
  void bell() override;
  void graphicsChanged() override;
  [[noreturn]] void exitProcess(int status) override;

  PictureProtocol pictureProtocol() const { return protocol_; }

 private:
  TerminalFrontEnd(const TerminalSettings& settings, PictureProtocol protocol);

  void present();
  void presentPicture();
  bool pictureFits(const IndexedImage& image) const;
  void received(std::string_view bytes);
  void deliver(const std::vector<std::uint8_t>& codes);
  int keyTimeLeftMs() const;
  // Signals that came meanwhile; true when the screen must be drawn again.
  bool takeEvents();
  void refreshSize();
  [[noreturn]] void hangUp();
  void send(std::string_view bytes);
  // Picture strings as they must be sent to reach the terminal that shows them.
  std::string throughMultiplexer(std::string bytes) const;

  TerminalSettings settings_;
  PictureProtocol protocol_;
  KeyDecoder decoder_;
  ScreenWriter writer_;
  std::chrono::steady_clock::time_point lastInput_{};
  std::optional<WindowSize> size_;
  bool sizeStale_ = true;
  bool noticeShown_ = false;
  bool pictureShown_ = false;
  std::vector<std::uint8_t> shownPixels_;
  std::string pictureBytes_;  // shownPixels_ encoded, empty until a picture fits
};

}  // namespace zelvane::platform::terminal
