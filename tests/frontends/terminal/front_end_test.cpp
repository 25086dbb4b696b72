// The terminal front end on a pty, in this process: keys typed on the master side come out as
// PC codes, and what it writes there shows the display model.
#include "frontends/terminal/terminal_front_end.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <ostream>
#include <random>
#include <thread>

#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/screen_writer.h"
#include "frontends/terminal/session.h"
#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/display.h"
#include "pc/graphics.h"
#include "pc/host.h"
#include "tests/frontends/terminal/picture_decoding.h"
#include "tests/frontends/terminal/pty.h"
#include "tests/frontends/terminal/terminal_emulator.h"

namespace zelvane::frontends::terminal {
namespace {

using Clock = std::chrono::steady_clock;
using tests::Pty;
using tests::TerminalEmulator;

// Cut down to whole milliseconds, so 399.9 reads as 399.
long msSince(Clock::time_point start) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The front end on the pty's slave side, without signal handlers (this process is the
// test's), asking the terminal what it is.
TerminalSettings onPty(const Pty& pty) {
  // No protocol is set here. start() names one, since nobody answers there; where it is left out,
  // open() asks the terminal.
  TerminalSettings settings;
  settings.inputFd = pty.slave();
  settings.outputFd = pty.slave();
  settings.handleSignals = false;
  return settings;
}

// Empties the queue, so each call gives only what came since the last. A key without a character
// is two codes, 0 and then its scan code.
std::vector<int> takeKeys() {
  std::vector<int> keys(pc::display().keys.begin(), pc::display().keys.end());
  pc::display().keys.clear();
  return keys;
}

// There are two ways to open the front end. start() names the protocol and runs a thread that
// collects the output for output(). openAnsweredBy() lets the front end ask and runs no such
// thread, so those tests read the pty themselves with readQuiet. The display model is global, so
// it is reset before and after each test.
class TerminalOnPty : public ::testing::Test {
 protected:
  void SetUp() override { pc::resetDisplay(); }
  void TearDown() override {
    // Closing the front end writes to the pty, so it comes first, while the reader still empties
    // it. The reader is stopped after that, and is not there at all in tests that did not call
    // start().
    frontEnd.reset();
    pc::setFrontEnd(nullptr);
    stopping = true;
    if (reader.joinable()) reader.join();
    pc::resetDisplay();
  }

  void start(PictureProtocol protocol, int columns = 80, int rows = 25, int widthPixels = 0,
             int heightPixels = 0, Multiplexer multiplexer = Multiplexer::None) {
    pty = std::make_unique<Pty>(columns, rows, widthPixels, heightPixels);
    // Must come before open(), which makes the pty raw: these are the modes that closing has to
    // bring back.
    before = pty->modes();
    TerminalSettings settings = onPty(*pty);
    settings.protocol = protocol;
    settings.multiplexer = multiplexer;
    settings.traits = traits;
    frontEnd = TerminalFrontEnd::open(settings);
    ASSERT_NE(frontEnd, nullptr);
    setFrontEnd(frontEnd.get());
    // Pictures are larger than a pty holds: read all the time.
    reader = std::thread([this] {
      // The flag is looked at between polls of at most 20 ms, so the join in TearDown does not
      // wait long even when nothing is written.
      while (!stopping) {
        pollfd ready{pty->master(), POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) continue;
        char buffer[65536];
        const ssize_t n = ::read(pty->master(), buffer, sizeof buffer);
        if (n <= 0) continue;
        // Held only while appending, never during the poll or the read, so output() is not kept
        // waiting by a quiet pty.
        std::lock_guard lock(mutex);
        written.append(buffer, std::size_t(n));
      }
    });
  }

  // What the front end wrote since the last call, once it has been quiet for a while.
  std::string output() {
    // Two looks 80 ms apart must find the same size. The first compares with 0, so silence gives
    // an empty string after one round, and each growth costs another round.
    std::size_t size = 0;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      // Taken after the sleep and given up at the end of the round, so the reader can append in
      // between.
      std::lock_guard lock(mutex);
      if (written.size() == size) {
        std::string out;
        out.swap(written);
        return out;
      }
      size = written.size();
    }
  }

  // Opens the front end on a pty of its own, whose terminal answers when asked what it is.
  void openAnsweredBy(const std::function<void(Pty&)>& answer) {
    pty = std::make_unique<Pty>();
    // open() blocks until it is answered or gives up, so the terminal's side needs a thread of its
    // own. It answers only once the device attributes request has come.
    std::thread terminal([&] {
      std::string query;
      ASSERT_TRUE(pty->readUntil("\x1b[c", query));
      answer(*pty);
    });
    frontEnd = TerminalFrontEnd::open(onPty(*pty));
    terminal.join();
  }

  // Types a key and waits for the front end to take it, which presents the model first.
  void present() {
    // The queue must then hold this key alone, so keys a test left behind, or replies taken for
    // keys, fail here.
    pty->type("k");
    frontEnd->waitForKey();
    EXPECT_EQ(takeKeys(), std::vector<int>{'k'});
  }

  // Declared before the front end, so it is destroyed after it and the descriptors outlast their
  // user.
  std::unique_ptr<Pty> pty;
  // A test fills this in before start(), which copies it into the settings.
  TerminalTraits traits;
  termios before{};
  std::unique_ptr<TerminalFrontEnd> frontEnd;
  std::thread reader;
  // Atomic because the reader looks at it without the mutex, which guards only the collected
  // bytes.
  std::atomic<bool> stopping = false;
  std::mutex mutex;
  std::string written;
};

// What a terminal sends for a key, and the codes a PC program gets for it.
struct TypedKey {
  const char* name;
  const char* bytes;
  std::vector<int> codes;
};

// Has a failing case shown by its name instead of its raw bytes.
void PrintTo(const TypedKey& value, std::ostream* out) {
  *out << value.name;
}

// é comes as two UTF-8 bytes and must be one code, 130 in code page 437. Ctrl+Up keeps its
// modifier as scan code 141, where plain Up is 72. A sequence that means nothing must vanish
// whole, with the key after it intact.
const TypedKey kTypedKeys[] = {
    {"Letter", "h", {'h'}},        {"Backspace", "\x7f", {8}},
    {"CtrlC", "\x03", {3}},        {"Enter", "\r", {13}},
    {"EAcute", "\xc3\xa9", {130}}, {"CtrlUp", "\x1b[1;5A", {0, 141}},
    {"AltX", "\x1bx", {0, 45}},    {"UnknownSequenceThenKey", "\x1b[42~z", {'z'}},
};

class TypedKeys : public TerminalOnPty, public ::testing::WithParamInterface<TypedKey> {};

TEST_P(TypedKeys, ArriveAsPcCodes) {
  start(PictureProtocol::None);
  pty->type(GetParam().bytes);
  frontEnd->waitForKey();
  // A second look gathers codes that come late, so that the comparison also shows nothing followed
  // the expected ones.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  frontEnd->pollKeys();
  EXPECT_EQ(takeKeys(), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedKeys, ::testing::ValuesIn(kTypedKeys),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(TerminalOnPty, LoneEscComesOnceTheTimeoutHasPassed) {
  start(PictureProtocol::None);
  pty->type("\x1b");
  // Taken after the byte was sent, so the front end's own wait may have begun slightly earlier;
  // the 5 ms allowed below cover that.
  const auto typed = Clock::now();
  frontEnd->waitForKey();
  EXPECT_EQ(takeKeys(), std::vector<int>{27});
  EXPECT_GE(msSince(typed), kKeyTimeoutMs - 5);
  EXPECT_LT(msSince(typed), 500);
}

TEST_F(TerminalOnPty, SequenceSplitAcrossReadsIsOneKey) {
  start(PictureProtocol::None);
  std::thread typist([this] {
    pty->type("\x1b");
    // A quarter of the timeout: the rest comes before the Esc would be taken for a key of its own.
    // Together the bytes are Down, scan code 80.
    std::this_thread::sleep_for(std::chrono::milliseconds(kKeyTimeoutMs / 4));
    pty->type("[B");
  });
  frontEnd->waitForKey();
  typist.join();
  EXPECT_EQ(takeKeys(), (std::vector<int>{0, 80}));
}

// Counts the calling thread only. The front end runs in the test's thread, so the reader's and
// typist's work stays out of the figure.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

TEST_F(TerminalOnPty, WaitingForAKeyTakesNoProcessorTime) {
  start(PictureProtocol::None);
  // Paints the screen now, so that the cost of the first paint is not in the measurement.
  present();
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    pty->type("\x1b");  // and the wait for the rest of a sequence does not spin either
  });
  const double cpuBefore = threadCpuMs();
  const auto began = Clock::now();
  frontEnd->waitForKey();
  typist.join();
  // The wait lasts the 400 ms and then the timeout of the lone Esc. A loop that kept asking would
  // use about that much processor time, ten times the 40 ms allowed.
  EXPECT_GE(msSince(began), 400);
  EXPECT_LT(threadCpuMs() - cpuBefore, 40.0);
  EXPECT_EQ(takeKeys(), std::vector<int>{27});
}

TEST_F(TerminalOnPty, PollKeysNeverWaits) {
  start(PictureProtocol::None);
  auto began = Clock::now();
  frontEnd->pollKeys();
  EXPECT_LT(msSince(began), 30);
  EXPECT_TRUE(pc::display().keys.empty());

  pty->type("q\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  frontEnd->pollKeys();
  EXPECT_EQ(takeKeys(), std::vector<int>{'q'});  // the Esc may still be a sequence
  // Once the timeout has passed, pollKeys itself must settle the Esc, with no further byte to
  // prompt it.
  std::this_thread::sleep_for(std::chrono::milliseconds(kKeyTimeoutMs + 20));
  frontEnd->pollKeys();
  EXPECT_EQ(takeKeys(), std::vector<int>{27});
}

TEST_F(TerminalOnPty, RawModeWhileOpenAndTheModesBackAfter) {
  start(PictureProtocol::None);
  EXPECT_FALSE(tests::isRaw(before));
  EXPECT_TRUE(tests::isRaw(pty->modes()));
  // Drops what opening wrote, so that the next call returns only what closing writes.
  output();
  frontEnd.reset();
  EXPECT_TRUE(tests::sameModes(pty->modes(), before));
  const std::string restored = output();
  EXPECT_EQ(restored.find('\x18'), std::string::npos) << "nothing was left open";
  // The cursor shown, automatic wrapping on and the colours reset, in whatever order they come.
  EXPECT_NE(restored.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(restored.find("\x1b[?7h"), std::string::npos);
  EXPECT_NE(restored.find("\x1b[0m"), std::string::npos);
}

// Nothing was left open, so the restore sends no CAN, which Konsole and qterminal draw as a
// glyph; a write cut short by a signal is ended with one.
TEST_F(TerminalOnPty, TheRestoreSendsNoCanWhenNothingIsOpen) {
  start(PictureProtocol::Kitty);
  present();
  output();
  frontEnd.reset();
  EXPECT_EQ(output().find('\x18'), std::string::npos);
}

TEST_F(TerminalOnPty, TheRestoreEndsWithCanAWriteCutShort) {
  start(PictureProtocol::None);
  output();
  {
    // While this object lives a write counts as unfinished, so restoreTerminal acts as it would
    // when a signal came in the middle of one. The block ends it before TearDown closes the front
    // end.
    WriteInProgress cutShort;
    restoreTerminal();
  }
  // At the very start: CAN ends the open sequence, which would otherwise swallow the restoring
  // ones after it.
  EXPECT_EQ(output().rfind("\x18", 0), 0u);
}

TEST_F(TerminalOnPty, KeypadTransmitModeWhileOpenAndOffAfter) {
  // Set by hand, so the result does not depend on the terminfo entry of the machine, and before
  // start(), which copies them.
  traits.keypadOn = "\x1b[?1h\x1b=";
  traits.keypadOff = "\x1b[?1l\x1b>";
  start(PictureProtocol::None);
  present();
  // One emulator takes both outputs, so the mode set at opening is still on when the closing bytes
  // have to turn it off.
  TerminalEmulator terminal;
  terminal.feed(output());
  EXPECT_TRUE(terminal.keypadTransmit);
  frontEnd.reset();
  terminal.feed(output());
  EXPECT_TRUE(terminal.keypadTransmit == false);
  EXPECT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
}

// What the shell showed, down to the cursor, goes up into the scrollback before the first
// clear, in terminals that keep nothing of a cleared screen.
TEST_F(TerminalOnPty, TheShellsLinesGoIntoTheScrollbackBeforeTheFirstClear) {
  // The first reply says the cursor is on row 3, which matches the three lines the emulator is
  // given below.
  openAnsweredBy([](Pty& terminal) { terminal.type("\x1b[3;1R\x1b[?62c"); });
  ASSERT_NE(frontEnd, nullptr);
  setFrontEnd(frontEnd.get());
  TerminalEmulator shown;
  // What the front end wrote after its query still waits in the pty, so the shell's lines can go
  // in first, as on a real terminal.
  shown.feed("$ ls\r\nnotes.txt\r\n$ zelvane");
  shown.feed(pty->readQuiet(50));
  zelvane::cputs("the title");
  frontEnd->pollKeys();
  pty->type("k");
  frontEnd->waitForKey();
  shown.feed(pty->readQuiet(50));
  EXPECT_EQ(shown.scrollback, (std::vector<std::string>{"$ ls", "notes.txt", "$ zelvane"}));
  std::string top;
  for (int column = 1; column <= 9; ++column) top += char(shown.at(column, 1).character);
  EXPECT_EQ(top, "the title");
}

// A slow link: the terminal took 150 ms to answer, so the bytes of a key may come 100 ms
// apart, and are still one key.
TEST_F(TerminalOnPty, TheWaitForTheRestOfAKeyGrowsWithTheLink) {
  openAnsweredBy([](Pty& terminal) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    terminal.type("\x1b[?62c");
  });
  ASSERT_NE(frontEnd, nullptr);
  // At least twice the 150 ms that the answer took, and no more than a second. The 100 ms gap
  // below is well inside that.
  EXPECT_GE(frontEnd->keyTimeoutMs(), 300);
  EXPECT_LE(frontEnd->keyTimeoutMs(), 1000);
  std::thread typist([this] {
    pty->type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty->type("[A");
  });
  frontEnd->waitForKey();
  typist.join();
  EXPECT_EQ(takeKeys(), (std::vector<int>{0, 72}));
}

TEST_F(TerminalOnPty, FirstPaintShowsTheModelThenOnlyChangesFollow) {
  start(PictureProtocol::None);
  // A fixed seed gives the same screen in each run. Codes and attributes take any byte value,
  // control codes included.
  std::mt19937 generator(7);
  for (pc::TextCell& cell : pc::display().text.cells)
    cell = {std::uint8_t(generator()), std::uint8_t(generator())};
  pc::display().text.cursorColumn = 52;
  pc::display().text.cursorRow = 14;
  present();
  TerminalEmulator terminal;
  terminal.feed(output());
  // With wrapping on, a character in the last column of the last row could scroll the screen.
  EXPECT_FALSE(terminal.autowrap);
  EXPECT_TRUE(terminal.unknown.empty());
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(terminal.at(column, row).character,
                pc::cp437ToUnicode(pc::display().text.at(column, row).code))
          << column << "," << row;
  EXPECT_EQ(terminal.cursorColumn, 52);
  EXPECT_EQ(terminal.cursorRow, 14);

  const std::uint8_t attribute = pc::display().text.at(80, 25).attribute;  // the last one sent
  pc::display().text.at(10, 5) = {'A', attribute};
  present();
  // The row goes first in a cursor move. The cell has the attribute already in force, so no colour
  // is sent: only the move, the letter and the move back to the cursor's place.
  EXPECT_EQ(output(), "\x1b[5;10HA\x1b[14;52H");
  present();
  // An unchanged model writes nothing, not even a cursor move.
  EXPECT_EQ(output(), "");
}

TEST_F(TerminalOnPty, ConsoleTextAndBellReachTheTerminal) {
  start(PictureProtocol::None);
  output();
  zelvane::gotoxy(20, 2);
  zelvane::textcolor(14);
  zelvane::cputs("Enter 3 letters");
  zelvane::putch(7);
  const std::string bell = output();
  EXPECT_EQ(bell, "\a");  // at once, not at the next key wait
  present();
  TerminalEmulator terminal;
  terminal.feed(output());
  // Fifteen characters from column 20 leave the cursor at 35. Colour 14 is bright yellow.
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(terminal.at(20 + i, 2).character, char32_t("Enter 3 letters"[i]));
    EXPECT_EQ(terminal.at(20 + i, 2).foreground, (base::Rgb{255, 255, 85}));
  }
  EXPECT_EQ(terminal.cursorColumn, 35);
  EXPECT_EQ(terminal.cursorRow, 2);
}

// Detection asks the front end for its adapter, so one that can show pictures must be open. The
// seed is fixed, and pixels scattered over the whole screen make a shifted, cropped or miscoloured
// picture differ from the model.
void openVgaAndDraw() {
  registerbgidriver(BuiltinDriver::EGAVGA);
  int driver = DETECT;
  int mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  std::mt19937 generator(11);
  for (int i = 0; i < 20000; ++i)
    putpixel(int(generator() % 640), int(generator() % 480), int(generator() % 16));
  setfillstyle(SOLID_FILL, 6);
  bar(0, 466, 639, 479);
  outtextxy(183, 467, "Done ... Press Any Key to Continue");
}

// The pixel sizes are the whole window's, for 80 x 25 cells; 0 x 0 stands for a terminal that does
// not tell its size, where the picture is sent all the same.
struct PictureCase {
  const char* name;
  PictureProtocol protocol;
  int widthPixels;
  int heightPixels;
  bool fits;
  Multiplexer multiplexer = Multiplexer::None;
  // The move to the picture's top left cell: the cells it covers centred.
  const char* placed = "\x1b[1;1H";
};

void PrintTo(const PictureCase& value, std::ostream* out) {
  *out << value.name;
}

// Centring 64 x 20 cells in 80 x 25 leaves 8 columns on the left and 2 rows above, so the picture
// starts at row 3, column 9. At 490 pixels 24 rows make only 470 lines, too few for sixel, while
// Kitty may use the last row and fits in exactly 480.
const PictureCase kPictureCases[] = {
    // Cells of 10 x 24 pixels: 64 x 20 of them covered.
    {"SixelLargeEnough", PictureProtocol::Sixel, 800, 600, true, Multiplexer::None, "\x1b[3;9H"},
    {"SixelSizeUnknown", PictureProtocol::Sixel, 0, 0, true},
    {"SixelTooSmall", PictureProtocol::Sixel, 600, 400, false},
    // 25 rows of 20 pixels: the picture ends on row 24. Of 19.6 pixels: on row 25, which would
    // scroll.
    {"SixelEndsAboveTheLastRow", PictureProtocol::Sixel, 640, 500, true},
    {"SixelWouldReachTheLastRow", PictureProtocol::Sixel, 640, 490, false},
    {"KittyExactFit", PictureProtocol::Kitty, 640, 480, true},
    {"KittyTooNarrow", PictureProtocol::Kitty, 639, 600, false},
    {"SixelThroughTmux", PictureProtocol::Sixel, 800, 600, true, Multiplexer::Tmux, "\x1b[3;9H"},
    {"KittyThroughTmux", PictureProtocol::Kitty, 640, 480, true, Multiplexer::Tmux},
    {"TooSmallInTmux", PictureProtocol::Kitty, 600, 400, false, Multiplexer::Tmux},
};

class Pictures : public TerminalOnPty, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(Pictures, ShownAtTheDonePromptAndGoneAfterClose) {
  const PictureCase& c = GetParam();
  start(c.protocol, 80, 25, c.widthPixels, c.heightPixels, c.multiplexer);
  EXPECT_EQ(frontEnd->probeAdapter(), pc::Adapter::VGA);
  // Put on the text screen before graphics mode, to be looked for again once closegraph has
  // brought the text back.
  zelvane::cputs("the dialog");
  present();
  output();
  openVgaAndDraw();
  EXPECT_EQ(output(), "");  // nothing until the program waits
  present();
  std::string shown = output();
  if (c.multiplexer == Multiplexer::Tmux) {
    // tmux reads the text and the moves itself, and hands the picture on unread.
    const tests::ThroughTmux through = tests::throughTmux(shown);
    ASSERT_EQ(through.error, "");
    EXPECT_EQ(through.kept.find("\x1bP"), std::string::npos);
    EXPECT_EQ(through.kept.find("\x1b_"), std::string::npos);
    if (c.fits) {
      const std::size_t start = shown.find("\x1bPtmux;");
      // The last such move before the picture must end exactly where the picture's first sequence
      // begins, outside the wrapping, so that tmux carries it out itself.
      EXPECT_EQ(shown.rfind(c.placed, start), start - std::strlen(c.placed));
    }
    // From here on the bytes are as the outer terminal gets them, so the checks below serve with
    // and without tmux.
    shown = through.inOrder;
  }
  EXPECT_EQ(shown.rfind(std::string(kEraseScreen) + "\x1b[?25l", 0), 0u);
  const std::size_t notice = shown.find("Zelvane: the picture needs 640 x 480 pixels");
  if (c.fits) {
    EXPECT_EQ(notice, std::string::npos);
    const tests::DecodedPicture picture = c.protocol == PictureProtocol::Kitty
                                              ? tests::decodeKitty(shown)
                                              : tests::decodeSixel(shown, true);
    ASSERT_EQ(picture.error, "");
    const base::IndexedImage expected = pc::framebufferImage();
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    // Compared as colours, not indices, since the protocol may number its palette differently.
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
      ASSERT_EQ(picture.pixels[i], expected.palette[expected.pixels[i]]) << "pixel " << i;
    const std::size_t start = shown.find(c.protocol == PictureProtocol::Kitty ? "\x1b_G" : "\x1bP");
    EXPECT_EQ(shown.rfind(c.placed, start), start - std::strlen(c.placed));
  } else {
    EXPECT_EQ(shown.find("\x1bP"), std::string::npos);
    EXPECT_EQ(shown.find("\x1b_G"), std::string::npos);
    // Joins the lines of the notice with single spaces, so the comparison does not depend on where
    // they break.
    TerminalEmulator terminal;
    terminal.feed(shown);
    std::string said;
    for (int row = 1; row <= 25; ++row) {
      std::string line;
      for (int column = 1; column <= 80; ++column) line += char(terminal.at(column, row).character);
      // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole line is
      // erased.
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) said += (said.empty() ? "" : " ") + line;
    }
    // What the picture needs as the protocol places it (a sixel picture must end above the
    // last row), and how to make room for it, on the terminal's last rows.
    const std::string has = c.protocol == PictureProtocol::Sixel
                                ? " above the terminal's last row; this terminal has " +
                                      std::to_string(c.widthPixels) + " x " +
                                      std::to_string(c.heightPixels * 24 / 25) + " there."
                                : "; this terminal has " + std::to_string(c.widthPixels) + " x " +
                                      std::to_string(c.heightPixels) + ".";
    EXPECT_EQ(said, "Zelvane: the picture needs 640 x 480 pixels" + has +
                        " Make the window larger or its font smaller to see it; any key goes on.");
    EXPECT_NE(terminal.at(1, 25).character, U' ');
  }

  closegraph();
  const std::string closed = output();
  if (c.protocol == PictureProtocol::Kitty) {
    // Clearing the text need not remove a Kitty picture, so it is deleted by a command of its own,
    // which comes first and under tmux is wrapped to reach the outer terminal.
    const std::string deleteAll =
        c.multiplexer == Multiplexer::Tmux ? tmuxPassthrough(kittyDeleteAll()) : kittyDeleteAll();
    EXPECT_EQ(closed.rfind(deleteAll, 0), 0u);
  }
  // A new emulator sees only the bytes written at closing, so the dialog appears only if the text
  // was painted afresh and not assumed to be still there.
  TerminalEmulator terminal;
  terminal.feed(closed);
  EXPECT_GE(terminal.clears, 1);
  std::string top;
  for (int column = 1; column <= 10; ++column) top += char(terminal.at(column, 1).character);
  EXPECT_EQ(top, "the dialog");
}

INSTANTIATE_TEST_SUITE_P(Protocols, Pictures, ::testing::ValuesIn(kPictureCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Without a protocol detection finds no adapter, and initgraph must report that through
// graphresult, as on a PC without a graphics card.
TEST_F(TerminalOnPty, NoPictureProtocolMeansNoAdapter) {
  start(PictureProtocol::None);
  EXPECT_EQ(frontEnd->probeAdapter(), pc::Adapter::None);
  int driver = DETECT;
  int mode = 0;
  registerbgidriver(BuiltinDriver::EGAVGA);
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grNotDetected);
}

TEST_F(TerminalOnPty, AskingTheTerminalLeavesNoRepliesAmongTheKeys) {
  openAnsweredBy([](Pty& terminal) {
    terminal.type("\x1b_Gi=31;OK\x1b\\");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Parameter 4 would mean sixel and is not among these, so only the earlier reply can have led
    // to a picture protocol.
    terminal.type("\x1b[?62;22c");
  });
  ASSERT_NE(frontEnd, nullptr);
  EXPECT_EQ(frontEnd->pictureProtocol(), PictureProtocol::Kitty);
  pty->type("x");
  frontEnd->waitForKey();
  EXPECT_EQ(takeKeys(), std::vector<int>{'x'});
}

TEST_F(TerminalOnPty, ALateReplyNeverBecomesKeys) {
  pty = std::make_unique<Pty>();
  TerminalSettings settings = onPty(*pty);
  // Nobody answers, so open() gives up after 50 ms and settles on no pictures.
  settings.probeTimeoutMs = 50;
  frontEnd = TerminalFrontEnd::open(settings);
  ASSERT_NE(frontEnd, nullptr);
  EXPECT_EQ(frontEnd->pictureProtocol(), PictureProtocol::None);
  // Both replies come when the probe is over, so they go through the key reader, which has to drop
  // them whole and still deliver the y behind them.
  pty->type("\x1b_Gi=31;OK\x1b\\\x1b[?63;1;2;4c");
  pty->type("y");
  frontEnd->waitForKey();
  // Time for any stray part of a reply to turn up as a key before the queue is compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  frontEnd->pollKeys();
  EXPECT_EQ(takeKeys(), std::vector<int>{'y'});
}

}  // namespace
}  // namespace zelvane::frontends::terminal
