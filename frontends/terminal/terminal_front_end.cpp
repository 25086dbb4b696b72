#include "frontends/terminal/terminal_front_end.h"

#include <cstdlib>

#include "files/image.h"
#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/passthrough.h"
#include "frontends/terminal/session.h"
#include "frontends/terminal/sixel_picture.h"
#include "pc/display.h"

namespace zelvane::platform::terminal {

namespace {

// Autowrap off, so that drawing the last cell of a row never scrolls.
constexpr std::string_view kEnterBytes = "\x1b[?7l";
// CAN: whatever sequence or picture an interrupted write left open ends here. (A string
// terminator after it would stand alone, and terminals complain of it.)
constexpr std::string_view kEndAnySequence = "\x18";
// The shell's colours, nothing left over below the cursor, which the shell's prompt takes,
// the cursor shown and autowrap on again.
constexpr std::string_view kShellModes = "\x1b[0m\x1b[J\x1b[?25h\x1b[?7h";

std::string restoreBytes(PictureProtocol protocol, Multiplexer multiplexer) {
  std::string bytes(kEndAnySequence);
  // A picture left by a signal must not stay over the shell's text.
  if (protocol == PictureProtocol::Kitty)
    bytes +=
        multiplexer == Multiplexer::Tmux ? tmuxPassthrough(kittyDeleteAll()) : kittyDeleteAll();
  bytes += kShellModes;
  return bytes;
}

// In place of a picture the terminal has too few pixels for, on the last two rows: what
// the picture's own prompt would say, and how to make room, which shows it at once.
std::string pictureTooLargeNotice(const IndexedImage& image, const WindowSize& size) {
  const std::string lines[] = {
      "Zelvane: the picture needs " + std::to_string(image.width) + " x " +
          std::to_string(image.height) + " pixels; this terminal has " +
          std::to_string(size.widthPixels) + " x " + std::to_string(size.heightPixels),
      "Make the window larger or its font smaller to see it; any key goes on.",
  };
  std::string out;
  int row = TextScreen::kRows - 1;
  for (std::string line : lines) {
    if (size.columns > 0 && line.size() > std::size_t(size.columns))
      line.resize(std::size_t(size.columns));
    out += "\x1b[" + std::to_string(row++) + ";1H" + line;
  }
  return out;
}

}  // namespace

bool TerminalFrontEnd::pictureFits(const IndexedImage& image) const {
  if (!size_ || size_->widthPixels <= 0 || size_->heightPixels <= 0) return true;  // unknown
  if (size_->widthPixels < image.width || size_->heightPixels < image.height) return false;
  // xterm moves the cursor to the row below a sixel picture, and scrolls the screen if that
  // row is not there: the picture must end above the last row.
  return protocol_ != PictureProtocol::Sixel ||
         long(image.height) * size_->rows <= long(size_->rows - 1) * size_->heightPixels;
}

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(const TerminalSettings& settings) {
  setSessionBytes(kEnterBytes, restoreBytes(PictureProtocol::None, settings.multiplexer));
  if (!beginSession({settings.inputFd, settings.outputFd, settings.handleSignals})) return nullptr;
  std::string typed;
  const PictureProtocol protocol =
      settings.protocol ? *settings.protocol
                        : probePictures(settings.inputFd, settings.outputFd,
                                        settings.probeTimeoutMs, typed, settings.multiplexer);
  setSessionBytes(kEnterBytes, restoreBytes(protocol, settings.multiplexer));
  std::unique_ptr<TerminalFrontEnd> frontEnd(new TerminalFrontEnd(settings, protocol));
  frontEnd->received(typed);
  return frontEnd;
}

TerminalFrontEnd::TerminalFrontEnd(const TerminalSettings& settings, PictureProtocol protocol)
    : settings_(settings), protocol_(protocol) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  endSession();
}

Adapter TerminalFrontEnd::probeAdapter() {
  return protocol_ == PictureProtocol::None ? Adapter::None : Adapter::VGA;
}

void TerminalFrontEnd::send(std::string_view bytes) {
  if (!writeAll(settings_.outputFd, bytes)) hangUp();
}

std::string TerminalFrontEnd::throughMultiplexer(std::string bytes) const {
  return settings_.multiplexer == Multiplexer::Tmux ? tmuxPassthrough(bytes) : bytes;
}

void TerminalFrontEnd::refreshSize() {
  size_ = windowSize(settings_.outputFd);
  // Some terminals (serial lines) report no size at all: take them as large enough.
  if (size_ && (size_->columns == 0 || size_->rows == 0)) size_.reset();
  sizeStale_ = false;
}

void TerminalFrontEnd::present() {
  if (sizeStale_) refreshSize();
  if (size_ && (size_->columns < TextScreen::kColumns || size_->rows < TextScreen::kRows)) {
    if (!noticeShown_) send(tooSmallNotice(size_->columns, size_->rows));
    noticeShown_ = true;
    writer_.invalidate();
    pictureShown_ = false;
    return;
  }
  noticeShown_ = false;
  if (display().graphics.open && protocol_ != PictureProtocol::None) {
    presentPicture();
  } else {
    send(writer_.update(display().text));
  }
}

void TerminalFrontEnd::presentPicture() {
  IndexedImage image = framebufferImage();
  const bool samePixels = image.pixels == shownPixels_;
  if (pictureShown_ && samePixels) return;
  // Made once a picture: a redraw after a resize or a stop sends the same bytes again.
  if (!samePixels) pictureBytes_.clear();
  // The mode switch of a PC: the text is gone, no cursor shows.
  std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
  if (pictureFits(image)) {
    if (pictureBytes_.empty())
      pictureBytes_ = throughMultiplexer(protocol_ == PictureProtocol::Kitty ? kittyPicture(image)
                                                                             : sixelPicture(image));
    out.reserve(out.size() + pictureBytes_.size() + 16);
    out += "\x1b[1;1H";
    out += pictureBytes_;
  } else {
    out += pictureTooLargeNotice(image, *size_);
  }
  out += "\x1b[1;1H";
  send(out);
  pictureShown_ = true;
  if (!samePixels) shownPixels_ = std::move(image.pixels);
  writer_.invalidate();
}

void TerminalFrontEnd::graphicsChanged() {
  if (display().graphics.open) {
    pictureShown_ = false;
    return;
  }
  std::string out;
  if (protocol_ == PictureProtocol::Kitty) out += throughMultiplexer(kittyDeleteAll());
  out += "\x1b[0m\x1b[2J";
  send(out);
  pictureShown_ = false;
  shownPixels_.clear();
  pictureBytes_.clear();
  writer_.invalidate();
  present();
}

void TerminalFrontEnd::deliver(const std::vector<std::uint8_t>& codes) {
  // Typed at a notice, not at the screen the program shows: the user cannot see what a key
  // would answer.
  if (noticeShown_) return;
  for (std::uint8_t code : codes) display().keys.push_back(code);
}

void TerminalFrontEnd::received(std::string_view bytes) {
  if (bytes.empty()) return;
  lastInput_ = std::chrono::steady_clock::now();
  std::vector<std::uint8_t> codes;
  decoder_.feed(bytes, codes);
  deliver(codes);
}

int TerminalFrontEnd::keyTimeLeftMs() const {
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - lastInput_)
                          .count();
  return waited >= kKeyTimeoutMs ? 0 : int(kKeyTimeoutMs - waited);
}

bool TerminalFrontEnd::takeEvents() {
  if (!settings_.handleSignals) return false;
  const SessionEvents events = takeSessionEvents();
  if (events.resized) sizeStale_ = true;
  if (!events.resized && !events.resumed) return false;
  // After a resize or a suspension the terminal's content is not what was sent.
  writer_.invalidate();
  noticeShown_ = false;
  pictureShown_ = false;
  return true;
}

void TerminalFrontEnd::waitForKey() {
  takeEvents();
  present();
  const int wakeFd = settings_.handleSignals ? sessionWakeFd() : -1;
  while (display().keys.empty()) {
    std::string bytes;
    const int timeoutMs = decoder_.waiting() ? keyTimeLeftMs() : -1;
    switch (readSome(settings_.inputFd, wakeFd, timeoutMs, bytes)) {
      case ReadResult::Data:
        received(bytes);
        break;
      case ReadResult::TimedOut: {
        std::vector<std::uint8_t> codes;
        decoder_.timeOut(codes);
        deliver(codes);
        break;
      }
      case ReadResult::Interrupted:
        if (takeEvents()) present();
        break;
      case ReadResult::Closed:
        hangUp();
    }
  }
}

void TerminalFrontEnd::pollKeys() {
  for (;;) {
    std::string bytes;
    const ReadResult result = readSome(settings_.inputFd, -1, 0, bytes);
    if (result == ReadResult::Closed) hangUp();
    if (result != ReadResult::Data) break;
    received(bytes);
  }
  if (decoder_.waiting() && keyTimeLeftMs() == 0) {
    std::vector<std::uint8_t> codes;
    decoder_.timeOut(codes);
    deliver(codes);
  }
}

void TerminalFrontEnd::bell() {
  send("\a");
}

void TerminalFrontEnd::exitProcess(int status) {
  takeEvents();
  std::string out;
  if (pictureShown_ && protocol_ == PictureProtocol::Kitty)
    out += throughMultiplexer(kittyDeleteAll());
  if (pictureShown_) writer_.invalidate();
  // The final screen stays, and the shell's prompt comes at the program's cursor.
  if (sizeStale_) refreshSize();
  if (size_ && (size_->columns < TextScreen::kColumns || size_->rows < TextScreen::kRows)) {
    out += "\r\n";
  } else {
    out += writer_.update(display().text);
  }
  writeAll(settings_.outputFd, out);
  restoreTerminal();
  std::exit(status);
}

void TerminalFrontEnd::hangUp() {
  // The terminal is gone: nobody to show anything to or read keys from.
  restoreTerminal();
  std::exit(1);
}

}  // namespace zelvane::platform::terminal
