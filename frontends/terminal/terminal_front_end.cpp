#include "frontends/terminal/terminal_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/image.h"
#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/passthrough.h"
#include "frontends/terminal/placement.h"
#include "frontends/terminal/session.h"
#include "frontends/terminal/sixel_picture.h"
#include "frontends/terminal/terminal.h"
#include "frontends/terminal/terminal_type.h"
#include "pc/display.h"

namespace zelvane::frontends::terminal {

namespace {

// Autowrap off, so that drawing the last cell of a row never scrolls.
constexpr std::string_view kEnterBytes = "\x1b[?7l";
// The shell's colours, nothing left over below the cursor, which the shell's prompt takes,
// the cursor shown and autowrap on again.
constexpr std::string_view kShellModes = "\x1b[0m\x1b[J\x1b[?25h\x1b[?7h";
// A slow link may split one key's bytes: the wait for the rest of a sequence grows with the
// time the terminal took to answer, up to this.
constexpr int kLongestKeyTimeoutMs = 1000;

std::string restoreBytes(PictureProtocol protocol, Multiplexer multiplexer,
                         const TerminalSettings& settings, int tmuxLevels = 1) {
  const TerminalTraits& traits = settings.traits;
  std::string bytes;
  // A signal may come while the screen is drawn in line-drawing mode.
  if (!settings.characters.utf8) bytes += settings.characters.lineDrawing.leave;
  // A picture left by a signal must not stay over the shell's text.
  if (protocol == PictureProtocol::Kitty)
    bytes += multiplexer == Multiplexer::Tmux ? tmuxPassthrough(kittyDeleteAll(), tmuxLevels)
                                              : kittyDeleteAll();
  bytes += traits.keypadOff;
  bytes += kShellModes;
  return bytes;
}

std::string enterBytes(const TerminalTraits& traits) {
  // Keypad transmit mode: without it some terminals (st) send Delete and Insert as editing
  // sequences that are no keys.
  return std::string(kEnterBytes) + traits.keypadOn;
}

// tmux converts 24-bit colours for the terminal outside it; screen drops them whole.
ColourDepth colourDepthFor(Multiplexer multiplexer, const TerminalTraits& traits) {
  if (multiplexer == Multiplexer::Tmux) return ColourDepth::Direct;
  if (multiplexer == Multiplexer::Screen) return ColourDepth::Ansi16;
  return traits.directColour ? ColourDepth::Direct : ColourDepth::Ansi16;
}

int keyTimeoutFor(int roundTripMs) {
  if (roundTripMs < 0) return kKeyTimeoutMs;
  return std::clamp(2 * roundTripMs, kKeyTimeoutMs, kLongestKeyTimeoutMs);
}

// In place of a picture the terminal has too few pixels for, on its last rows: what the
// picture needs, as the protocol places it, and how to make room, which shows it at once.
std::string pictureTooLargeNotice(const base::IndexedImage& image, const WindowSize& size,
                                  PictureProtocol protocol, const std::string& command) {
  const std::string needs =
      "Zelvane: the picture needs " + sizeText(image.width, image.height) + " pixels";
  std::string text;
  if (protocol == PictureProtocol::Sixel && size.rows > 1) {
    // The terminal moves the cursor below a sixel picture, and scrolls where that row is
    // missing.
    const long above = long(size.rows - 1) * size.heightPixels / size.rows;
    text = needs + " above the terminal's last row; this terminal has " +
           sizeText(size.widthPixels, above) + " there.";
  } else {
    text = needs + "; this terminal has " + sizeText(size.widthPixels, size.heightPixels) + ".";
  }
  text += " Make the window larger or its font smaller to see it; any key goes on.";
  if (!command.empty()) text += " This opens one with room for it: " + command + '.';
  const std::vector<std::string> lines = wrapped(text, size.columns > 0 ? size.columns : 80);
  const int lastRow = size.rows > 0 ? size.rows : pc::TextScreen::kRows;
  std::string out;
  const std::size_t shown = std::min(lines.size(), std::size_t(lastRow));
  for (std::size_t i = 0; i < shown; ++i)
    out += "\x1b[" + std::to_string(lastRow - int(shown) + 1 + int(i)) + ";1H" +
           lines[lines.size() - shown + i];
  return out;
}

}  // namespace

bool TerminalFrontEnd::pictureFits(const base::IndexedImage& image) const {
  if (!size_ || size_->widthPixels <= 0 || size_->heightPixels <= 0) return true;  // unknown
  if (size_->widthPixels < image.width || size_->heightPixels < image.height) return false;
  // xterm moves the cursor to the row below a sixel picture, and scrolls the screen if that
  // row is not there: the picture must end above the last row.
  return protocol_ != PictureProtocol::Sixel ||
         long(image.height) * size_->rows <= long(size_->rows - 1) * size_->heightPixels;
}

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(const TerminalSettings& settings) {
  setSessionBytes(enterBytes(settings.traits),
                  restoreBytes(PictureProtocol::None, Multiplexer::None, settings));
  if (!beginSession({settings.inputFd, settings.outputFd, settings.handleSignals})) return nullptr;
  ProbeResult probed;
  if (settings.protocol) {
    probed.protocol = *settings.protocol;
    probed.multiplexer = settings.multiplexer;
  } else {
    ProbeSettings probe;
    probe.timeoutMs = settings.probeTimeoutMs;
    probe.mayBeMultiplexed = settings.mayBeMultiplexed;
    probe.tmuxPassesStrings = settings.tmuxPassesStrings;
    probed = probeTerminal(settings.inputFd, settings.outputFd, probe);
  }
  setSessionBytes(
      enterBytes(settings.traits),
      restoreBytes(probed.protocol, probed.multiplexer, settings, std::max(probed.tmuxLevels, 1)));
  std::unique_ptr<TerminalFrontEnd> frontEnd(new TerminalFrontEnd(settings, probed));
  // What the shell showed goes up into the scrollback before the first clear, which some
  // terminals do without keeping it: line feeds on the last row push the rows up to the
  // cursor's (all of them where it is not known) off the top.
  frontEnd->refreshSize();
  frontEnd->askForRoom();
  if (frontEnd->size_) {
    const int rows = frontEnd->size_->rows;
    const int used = probed.cursorRow > 0 ? std::min(probed.cursorRow, rows) : rows;
    frontEnd->send("\x1b[0m\x1b[" + std::to_string(rows) + ";1H" +
                   std::string(std::size_t(used), '\n'));
  }
  frontEnd->received(probed.otherBytes);
  return frontEnd;
}

TerminalFrontEnd::TerminalFrontEnd(const TerminalSettings& settings, const ProbeResult& probed)
    : settings_(settings),
      protocol_(probed.protocol),
      multiplexer_(probed.multiplexer),
      passthroughRefused_(probed.passthroughRefused),
      tmuxLevels_(std::max(probed.tmuxLevels, 1)),
      outerTmuxRefused_(probed.outerTmuxRefused),
      depth_(colourDepthFor(probed.multiplexer, settings.traits)),
      keyTimeoutMs_(keyTimeoutFor(probed.roundTripMs)),
      writer_(depth_, settings.characters) {}

void TerminalFrontEnd::askForRoom() {
  // A multiplexer's pane is not the terminal's window.
  if (multiplexer_ != Multiplexer::None || !size_ || settings_.roomWaitMs <= 0) return;
  const WindowSize before = *size_;
  const WindowSize needed = roomNeeded(before, protocol_);
  if (needed.columns <= before.columns && needed.rows <= before.rows) return;
  const std::string request = sizeRequest(needed.columns, needed.rows);
  send(request);
  // Given back on every way out, even by a terminal that takes its time; asked again after a
  // suspension.
  sizeBeforeAsking_ = before;
  setSessionBytes(enterBytes(settings_.traits) + request,
                  restoreBytes(protocol_, multiplexer_, settings_, tmuxLevels_) +
                      sizeRequest(before.columns, before.rows));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.roomWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    ::usleep(20'000);
    const std::optional<WindowSize> now = windowSize(settings_.outputFd);
    if (now && (now->columns != before.columns || now->rows != before.rows)) {
      // The rows it grew by are new, not lines brought back: nothing to push for them.
      size_ = now;
      break;
    }
  }
}

std::string TerminalFrontEnd::commandWithRoom() const {
  if (!size_) return "";
  const WindowSize needed = roomNeeded(*size_, protocol_);
  std::string command =
      terminal::commandWithRoom(settings_.emulator, protocol_, needed.columns, needed.rows);
  std::replace(command.begin(), command.end(), ' ', kUnbroken);
  return command;
}

TerminalFrontEnd::~TerminalFrontEnd() {
  endSession();
}

pc::Adapter TerminalFrontEnd::probeAdapter() {
  if (protocol_ != PictureProtocol::None) return pc::Adapter::VGA;
  noPicturesSaid_ = true;
  return pc::Adapter::None;
}

void TerminalFrontEnd::send(std::string_view bytes) {
  bool written = false;
  {
    WriteInProgress marked;
    written = writeAll(settings_.outputFd, bytes);
  }
  if (!written) hangUp();
}

std::string TerminalFrontEnd::throughMultiplexer(std::string bytes) const {
  return multiplexer_ == Multiplexer::Tmux ? tmuxPassthrough(bytes, tmuxLevels_) : bytes;
}

void TerminalFrontEnd::refreshSize() {
  const int rowsBefore = size_ ? size_->rows : 0;
  size_ = windowSize(settings_.outputFd);
  // Some terminals (serial lines) report no size at all: take them as large enough.
  if (size_ && (size_->columns == 0 || size_->rows == 0)) size_.reset();
  sizeStale_ = false;
  // A terminal that grew may have brought lines back from its scrollback onto the top of the
  // screen (foot does), where the next paint would wipe them: as many line feeds on the last
  // row send them up again. Those that bring nothing back (xterm, tmux) would send rows of
  // the program's own screen there: the rows the cursor moved down by tell how many came
  // back, where the terminal says; where not, as many as the terminal grew by. The rows that
  // come in take the terminal's own colours, not the last cell's.
  if (rowsBefore > 0 && size_ && size_->rows > rowsBefore) {
    int broughtBack = size_->rows - rowsBefore;
    if (cursorRowLeft_ > 0) {
      const int row = askCursorRow();
      if (row > 0) broughtBack = std::clamp(row - cursorRowLeft_, 0, size_->rows);
    }
    if (broughtBack > 0)
      send("\x1b[0m\x1b[" + std::to_string(size_->rows) + ";1H" +
           std::string(std::size_t(broughtBack), '\n'));
  }
  cursorRowLeft_ = 0;
}

int TerminalFrontEnd::askCursorRow() {
  // The attributes reply, which every terminal gives, marks the end of the answer.
  send("\x1b[6n\x1b[c");
  ReplyScanner scanner;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(std::max(4 * keyTimeoutMs_, 300));
  while (!scanner.finished()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    std::string bytes;
    const ReadResult result = readSome(settings_.inputFd, -1, int(left), bytes);
    if (result == ReadResult::Closed) hangUp();
    if (result == ReadResult::Data) scanner.feed(bytes);
  }
  scanner.finish();
  received(scanner.otherBytes());
  return scanner.cursorRow();
}

int TerminalFrontEnd::textRowsShown() const {
  if (!size_) return pc::TextScreen::kRows;
  const int needed =
      lastRowInUse(pc::display().text) ? pc::TextScreen::kRows : pc::TextScreen::kRows - 1;
  if (size_->columns < pc::TextScreen::kColumns || size_->rows < needed) return 0;
  return std::min(size_->rows, int(pc::TextScreen::kRows));
}

void TerminalFrontEnd::present() {
  if (sizeStale_) refreshSize();
  // A picture needs pixels, not cells: its own notice says when they are too few.
  if (pc::display().graphics.open && protocol_ != PictureProtocol::None) {
    noticeShown_ = false;
    presentPicture();
    return;
  }
  const int rows = textRowsShown();
  if (rows == 0) {
    const std::string notice = tooSmallNotice(
        size_->columns, size_->rows,
        lastRowInUse(pc::display().text) ? pc::TextScreen::kRows : pc::TextScreen::kRows - 1,
        commandWithRoom());
    if (!noticeShown_ || notice != shownNotice_) send(notice);
    cursorRowLeft_ = 0;  // where the notice's words ended
    shownNotice_ = notice;
    noticeShown_ = true;
    writer_.invalidate();
    pictureShown_ = false;
    return;
  }
  noticeShown_ = false;
  const Placement origin = textPlacement(size_, rows);
  writer_.setOrigin(origin.column, origin.row);
  send(writer_.update(pc::display().text, rows));
  cursorRowLeft_ = writer_.cursorRowOnTerminal();
}

void TerminalFrontEnd::presentPicture() {
  base::IndexedImage image = pc::framebufferImage();
  const bool samePixels = image.pixels == shownPixels_;
  if (pictureShown_ && samePixels) return;
  // Made once a picture: a redraw after a resize or a stop sends the same bytes again.
  if (!samePixels) pictureBytes_.clear();
  // The mode switch of a PC: the text is gone, no cursor shows.
  std::string out = std::string(kEraseScreen) + "\x1b[?25l";
  if (pictureFits(image)) {
    if (pictureBytes_.empty())
      pictureBytes_ = throughMultiplexer(protocol_ == PictureProtocol::Kitty ? kittyPicture(image)
                                                                             : sixelPicture(image));
    const Placement at = picturePlacement(image.width, image.height, size_);
    out.reserve(out.size() + pictureBytes_.size() + 32);
    out += "\x1b[" + std::to_string(at.row) + ';' + std::to_string(at.column) + 'H';
    out += pictureBytes_;
  } else {
    out += pictureTooLargeNotice(image, *size_, protocol_, commandWithRoom());
  }
  out += "\x1b[1;1H";
  send(out);
  cursorRowLeft_ = 1;
  pictureShown_ = true;
  if (!samePixels) shownPixels_ = std::move(image.pixels);
  writer_.invalidate();
}

void TerminalFrontEnd::graphicsChanged() {
  if (pc::display().graphics.open) {
    pictureShown_ = false;
    return;
  }
  std::string out;
  if (protocol_ == PictureProtocol::Kitty) out += throughMultiplexer(kittyDeleteAll());
  out += kEraseScreen;
  send(out);
  pictureShown_ = false;
  shownPixels_.clear();
  pictureBytes_.clear();
  writer_.invalidate();
  present();
}

void TerminalFrontEnd::deliver(const std::vector<std::uint8_t>& codes) {
  // Typed at a notice, not at the screen the program shows: the user cannot see what a key
  // would answer. Only Ctrl+C, as the notice says, ends the program there.
  if (noticeShown_) {
    if (std::find(codes.begin(), codes.end(), std::uint8_t(3)) != codes.end()) endAtNotice();
    return;
  }
  for (std::uint8_t code : codes) pc::display().keys.push_back(code);
}

void TerminalFrontEnd::endAtNotice() {
  // The notice stays, the shell's prompt below it.
  writeAll(settings_.outputFd, "\x1b[0m\r\n");
  restoreTerminal();
  std::exit(1);
}

void TerminalFrontEnd::sayHowToGetPictures() const {
  // Commands keep their words on one line.
  const auto command = [](std::string text) {
    std::replace(text.begin(), text.end(), ' ', kUnbroken);
    return text;
  };
  std::string text;
  if (multiplexer_ == Multiplexer::Tmux && outerTmuxRefused_) {
    text = "zelvane: this tmux runs inside another, which passes no pictures on; " +
           command("\"set -g allow-passthrough on\"") +
           " in each tmux shows them from a sixel or kitty terminal outside, or run " +
           command("zelvane --frontend window");
  } else if (multiplexer_ == Multiplexer::Tmux && tmuxLevels_ > 1) {
    text = "zelvane: the terminal outside these " + std::to_string(tmuxLevels_) +
           " levels of tmux shows no pictures; run the outer tmux in one with sixel or kitty "
           "graphics (" +
           command("xterm -ti vt340") + ", kitty, foot, mlterm), or run " +
           command("zelvane --frontend window");
  } else if (multiplexer_ == Multiplexer::Tmux && passthroughRefused_) {
    text = "zelvane: tmux passes no pictures on; " + command("\"set -g allow-passthrough on\"") +
           " in tmux shows them from a sixel or kitty terminal outside it, or run " +
           command("zelvane --frontend window");
  } else if (multiplexer_ == Multiplexer::Screen) {
    text =
        "zelvane: screen passes no pictures on; run Zelvane outside it in a terminal with sixel "
        "or kitty graphics, or run " +
        command("zelvane --frontend window");
  } else {
    text =
        "zelvane: this terminal shows no pictures; run Zelvane in one with sixel or kitty "
        "graphics (" +
        command("xterm -ti vt340") + ", kitty, foot, mlterm), or run " +
        command("zelvane --frontend window");
  }
  // On lines of their own, where the shell would have started, broken at blanks: a terminal
  // breaks them anywhere.
  std::optional<WindowSize> size = windowSize(settings_.outputFd);
  // Given back, the terminal may not have shrunk yet.
  if (sizeBeforeAsking_) size = sizeBeforeAsking_;
  const int columns = size && size->columns > 0 ? size->columns : 80;
  std::string lines = pc::display().text.cursorColumn > 1 ? "\n" : "";
  for (const std::string& line : wrapped(text, columns)) lines += line + '\n';
  writeAll(settings_.errorFd, lines);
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
  return waited >= keyTimeoutMs_ ? 0 : int(keyTimeoutMs_ - waited);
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
  while (pc::display().keys.empty()) {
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
  // The final screen stays at the top left, as if printed there, in the terminal's own
  // colours, and the shell's prompt comes at the program's cursor.
  if (sizeStale_) refreshSize();
  const int rows = textRowsShown();
  if (rows == 0) {
    out += "\x1b[0m\r\n";
  } else {
    writer_.setOrigin(1, 1);
    writer_.useShellColours(true);
    out += writer_.update(pc::display().text, rows);
  }
  {
    WriteInProgress marked;
    writeAll(settings_.outputFd, out);
  }
  restoreTerminal();
  if (noPicturesSaid_) sayHowToGetPictures();
  std::exit(status);
}

void TerminalFrontEnd::hangUp() {
  // The terminal is gone: nobody to show anything to or read keys from.
  restoreTerminal();
  std::exit(1);
}

bool terminalCanOpen() {
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

base::Result<pc::FrontEnd*> openTerminalFrontEnd() {
  if (!terminalCanOpen()) return base::failure("standard input and output are not both a terminal");
  // Before any byte reaches it: a terminal that cannot place the cursor would show the
  // escape sequences as text.
  if (const base::Status usable = checkTerminalType(std::getenv("TERM")); !usable) {
    std::fprintf(stderr, "%s\n", usable.error().c_str());
    std::exit(1);
  }
  // Lives as long as the process: it ends in exitProcess, or by a signal.
  static pc::FrontEnd* const frontEnd = [] {
    TerminalSettings settings;
    settings.inputFd = STDIN_FILENO;
    settings.outputFd = STDOUT_FILENO;
    const char* type = std::getenv("TERM");
    // Only a hint: the terminal's own answer says whether a multiplexer is there.
    settings.mayBeMultiplexed = mayBeMultiplexed(std::getenv("TMUX"), std::getenv("STY"), type);
    settings.tmuxPassesStrings = askTmuxWhetherItPassesStrings;
    settings.traits = terminalTraits(type);
    settings.traits.directColour =
        takesDirectColour(std::getenv("COLORTERM"), type, settings.traits.directColour);
    settings.characters = {localeIsUtf8(), settings.traits.lineDrawing};
    settings.emulator =
        emulatorNamed(type, std::getenv("XTERM_VERSION"), std::getenv("KITTY_WINDOW_ID"));
    return TerminalFrontEnd::open(settings).release();
  }();
  return frontEnd;
}

}  // namespace zelvane::frontends::terminal
