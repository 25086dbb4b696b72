#pragma once
// The display model shown on an xterm-like terminal, its keys read from it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/image.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/picture_probe.h"
#include "frontends/terminal/room.h"
#include "frontends/terminal/screen_writer.h"
#include "frontends/terminal/terminal_io.h"
#include "frontends/terminal/terminal_type.h"
#include "pc/front_end.h"

namespace zelvane::frontends::terminal {

struct TerminalSettings {
  int inputFd = 0;
  int outputFd = 1;
  bool handleSignals = true;
  int probeTimeoutMs = 3000;
  // Set: taken as the answer instead of asking the terminal.
  std::optional<PictureProtocol> protocol;
  // With protocol set: pictures go through it to the terminal outside.
  Multiplexer multiplexer = Multiplexer::None;
  // Without: the environment tells of a multiplexer, which the terminal's answer confirms
  // or not.
  bool mayBeMultiplexed = false;
  // Asked inside tmux whether it passes strings on; unset: the answer is waited for.
  std::function<std::optional<bool>()> tmuxPassesStrings;
  // Keypad transmit mode, and whether the terminal says it takes 24-bit colours.
  TerminalTraits traits;
  // UTF-8, or ASCII and the terminal's line drawing: as the user's locale says.
  CharacterSet characters;
  // Where the line saying how to get pictures goes, after the terminal is given back.
  int errorFd = 2;
  // The terminal, where the environment names it: the notices name the command that opens
  // it with room.
  Emulator emulator = Emulator::Unknown;
  // How long a terminal asked for more cells has to take them; 0 asks none.
  int roomWaitMs = 500;
};

class TerminalFrontEnd final : public pc::FrontEnd {
 public:
  // Takes the terminal over (raw mode, and the restore on every way out) and asks it about
  // pictures; null when the input is not a terminal. Keys typed before the replies came are
  // put in display().keys.
  static std::unique_ptr<TerminalFrontEnd> open(const TerminalSettings& settings);
  ~TerminalFrontEnd() override;

  pc::Adapter probeAdapter() override;
  void waitForKey() override;
  void pollKeys() override;
  void bell() override;
  void graphicsChanged() override;
  [[noreturn]] void exitProcess(int status) override;

  PictureProtocol pictureProtocol() const { return protocol_; }
  int keyTimeoutMs() const { return keyTimeoutMs_; }

 private:
  TerminalFrontEnd(const TerminalSettings& settings, const ProbeResult& probed);

  void present();
  // The rows of the text screen the terminal shows: all 25, or 24 where the last is unused
  // and the terminal is one row short; 0 when it is too small.
  int textRowsShown() const;
  // Asks a terminal too small for the screens, or for a picture, for the cells they need,
  // and has the old size given back on every way out.
  void askForRoom();
  // The command that opens this terminal with room, or nothing.
  std::string commandWithRoom() const;
  [[noreturn]] void endAtNotice();
  void sayHowToGetPictures() const;
  void presentPicture();
  bool pictureFits(const base::IndexedImage& image) const;
  void received(std::string_view bytes);
  void deliver(const std::vector<std::uint8_t>& codes);
  int keyTimeLeftMs() const;
  // Signals that came meanwhile; true when the screen must be drawn again.
  bool takeEvents();
  void refreshSize();
  // Where the terminal's cursor stands, asked; 0 when it did not say in time.
  int askCursorRow();
  [[noreturn]] void hangUp();
  void send(std::string_view bytes);
  // Picture strings as they must be sent to reach the terminal that shows them.
  std::string throughMultiplexer(std::string bytes) const;

  TerminalSettings settings_;
  PictureProtocol protocol_;
  Multiplexer multiplexer_;
  bool passthroughRefused_;
  int tmuxLevels_;  // tmux inside tmux: how many levels the pictures are wrapped for
  bool outerTmuxRefused_;
  ColourDepth depth_;
  int keyTimeoutMs_;
  KeyDecoder decoder_;
  ScreenWriter writer_;
  bool noPicturesSaid_ = false;  // the program was told there is no graphics hardware
  std::chrono::steady_clock::time_point lastInput_{};
  std::optional<WindowSize> size_;
  // The row the last paint left the terminal's cursor on; 0 when not known.
  int cursorRowLeft_ = 0;
  std::optional<WindowSize> sizeBeforeAsking_;  // the size given back, once room was asked
  bool sizeStale_ = true;
  bool noticeShown_ = false;
  std::string shownNotice_;
  bool pictureShown_ = false;
  std::vector<std::uint8_t> shownPixels_;
  std::string pictureBytes_;  // shownPixels_ encoded, empty until a picture fits
};

}  // namespace zelvane::frontends::terminal
