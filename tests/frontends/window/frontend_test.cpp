// The window front end on SDL's dummy video driver: no display needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/png/png_read.h"
#include "frontends/pixels/frame.h"
#include "frontends/pixels/present.h"
#include "frontends/pixels/text_render.h"
#include "frontends/window/window.h"
#include "frontends/window/window_front_end.h"
#include "pc/clib.h"
#include "pc/console.h"
#include "pc/display.h"
#include "pc/graphics.h"
#include "pc/host.h"
#include "tests/frontends/window/sdl_events.h"
#include "tests/harness.h"

namespace zelvane::frontends::window {
namespace {

using tests::keyDown;
using tests::textInput;

WindowFrontEnd* openOnDummy() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  pc::resetDisplay();
  const auto opened = WindowFrontEnd::open();
  if (!opened) return nullptr;
  pc::setFrontEnd(*opened);
  return *opened;
}

void push(const SDL_Event& event) {
  SDL_Event copy = event;
  SDL_PushEvent(&copy);
}

std::filesystem::path outputPath(const char* name) {
  return std::filesystem::temp_directory_path() /
         ("zelvane-window-" + std::string(name) + "-" + std::to_string(::getpid()) + ".txt");
}

class WindowOnDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    frontEnd = openOnDummy();
    ASSERT_NE(frontEnd, nullptr) << SDL_GetError();
  }
  void TearDown() override { pc::setFrontEnd(nullptr); }

  WindowFrontEnd* frontEnd = nullptr;
};

TEST_F(WindowOnDummy, IsOneResizableVgaWindowTitledZelvane) {
  EXPECT_EQ(frontEnd->probeAdapter(), pc::Adapter::VGA);
  SDL_Window* sdlWindow = frontEnd->sdlWindow();
  EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "Zelvane");
  EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_RESIZABLE);
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(sdlWindow, &w, &h);
  const int scale = frontends::pixels::initialScale(usable.w, usable.h);
  EXPECT_EQ(w, 640 * scale);
  EXPECT_EQ(h, 480 * scale);
  // Opening again gives the same window.
  const auto again = openWindowFrontEnd();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, frontEnd);
}

TEST_F(WindowOnDummy, KbhitTakesTypedKeysWithoutWaiting) {
  EXPECT_EQ(kbhit(), 0);
  push(keyDown(SDLK_h));
  push(textInput("h"));
  push(keyDown(SDLK_F1));
  push(keyDown(SDLK_x, KMOD_LALT));
  push(textInput("x"));
  EXPECT_EQ(kbhit(), 1);
  const std::deque<std::uint8_t> expected{'h', 0, 59, 0, 45};
  EXPECT_EQ(pc::display().keys, expected);
}

Uint32 typeQ(Uint32, void*) {
  push(textInput("q"));
  return 0;
}

TEST_F(WindowOnDummy, GetchSleepsUntilAKeyComes) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
  const auto wallStart = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  ASSERT_NE(SDL_AddTimer(700, typeQ, nullptr), 0);
  EXPECT_EQ(getch(), 'q');
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
          .count();
  const double cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
  EXPECT_GE(wallMs, 650.0);
  // Waiting must not spin: the blinking cursor wakes it only a few times a second.
  EXPECT_LT(cpuMs, 0.3 * wallMs) << "CPU " << cpuMs << " ms in " << wallMs << " ms of waiting";
}

// What the window shows: the source framebuffer at placeScreen, black around it.
void expectWindowShows(WindowFrontEnd& frontEnd, int windowW, int windowH, int sourceW, int sourceH,
                       std::span<const std::uint8_t> source, std::span<const base::Rgb> palette) {
  SDL_SetWindowSize(frontEnd.sdlWindow(), windowW, windowH);
  frontEnd.pollKeys();  // the resize reaches the renderer as an event
  int w = 0, h = 0;
  const std::vector<std::uint32_t> shown = frontEnd.readBack(w, h);
  ASSERT_EQ(w, windowW);
  ASSERT_EQ(h, windowH);
  ASSERT_EQ(shown.size(), std::size_t(w) * h) << SDL_GetError();
  std::vector<std::uint32_t> colours(source.size());
  frontends::pixels::expandColours(source, palette, frontends::pixels::PixelOrder::Argb, colours);
  const frontends::pixels::Rect r = frontends::pixels::placeScreen(w, h, sourceW).rect;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) continue;
      ASSERT_EQ(shown[std::size_t(y) * w + x] | 0xFF000000u, 0xFF000000u)
          << "border pixel " << x << "," << y << " in " << w << "x" << h;
    }
  }
  // Each source row at the window row through its middle, where any nearest sampling agrees.
  for (int sy = 0; sy < sourceH; ++sy) {
    const int y = r.y + int((sy + 0.5) * r.h / sourceH);
    for (int x = r.x; x < r.x + r.w; ++x) {
      const int sx = (x - r.x) * sourceW / r.w;
      ASSERT_EQ(shown[std::size_t(y) * w + x] | 0xFF000000u,
                colours[std::size_t(sy) * sourceW + sx])
          << "window pixel " << x << "," << y << " (source " << sx << "," << sy << ") in " << w
          << "x" << h;
    }
  }
}

TEST_F(WindowOnDummy, TextScreenFillsA43RectangleAtIntegerWidth) {
  pc::TextScreen& text = pc::display().text;
  text.cursorVisible = false;
  for (int row = 1; row <= pc::TextScreen::kRows; ++row)
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column)
      text.at(column, row) = {std::uint8_t(column * 7 + row * 13),
                              std::uint8_t((column + row) % 16 | ((column % 8) << 4))};
  std::vector<std::uint8_t> source(std::size_t(frontends::pixels::kTextPixelWidth) *
                                   frontends::pixels::kTextPixelHeight);
  frontends::pixels::renderTextScreen(text, false, source);
  for (const auto& [w, h] : {std::pair{640, 480}, {1000, 700}, {1300, 1000}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    expectWindowShows(*frontEnd, w, h, frontends::pixels::kTextPixelWidth,
                      frontends::pixels::kTextPixelHeight, source, pc::textPalette());
  }
}

TEST_F(WindowOnDummy, PicturesOfEachModeFillA43RectangleAtIntegerWidth) {
  struct Mode {
    int driver;
    int mode;
    BuiltinDriver builtin;
  };
  const Mode modes[] = {{VGA, 2, BuiltinDriver::EGAVGA},
                        {EGA, 1, BuiltinDriver::EGAVGA},
                        {HERCMONO, 0, BuiltinDriver::HERC}};
  for (const Mode& m : modes) {
    registerbgidriver(m.builtin);
    int driver = m.driver, mode = m.mode;
    initgraph(&driver, &mode, ".");
    ASSERT_EQ(graphresult(), grOk);
    pc::GraphicsState& g = pc::display().graphics;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) putpixel(x, y, (x / 3 + y * 5 + x * y) % 16);
    for (const auto& [w, h] : {std::pair{800, 600}, {1000, 700}, {1500, 1150}}) {
      SCOPED_TRACE("driver " + std::to_string(m.driver) + " in " + std::to_string(w) + "x" +
                   std::to_string(h));
      expectWindowShows(*frontEnd, w, h, g.width, g.height, g.colourNumbers(),
                        pc::modePalette(g.adapter));
    }
    closegraph();
  }
}

TEST_F(WindowOnDummy, TitleShowsTheSeedOfThePictureOnScreen) {
  const auto titleAtNextWait = [this] {
    push(textInput("k"));
    getch();
    return std::string(SDL_GetWindowTitle(frontEnd->sdlWindow()));
  };
  EXPECT_EQ(titleAtNextWait(), "Zelvane");
  registerbgidriver(BuiltinDriver::EGAVGA);
  int driver = VGA, mode = 2;
  initgraph(&driver, &mode, ".");
  ASSERT_EQ(graphresult(), grOk);
  zelvane::srand(65535);
  EXPECT_EQ(titleAtNextWait(), "Zelvane - seed 65535");
  zelvane::srand(4711);
  EXPECT_EQ(titleAtNextWait(), "Zelvane - seed 4711");
  closegraph();
  EXPECT_EQ(titleAtNextWait(), "Zelvane");

  // A viewing choice shows in the title alone, in text mode and with a picture.
  pc::setTitleNote("cross-eyed");
  EXPECT_EQ(titleAtNextWait(), "Zelvane - cross-eyed");
  initgraph(&driver, &mode, ".");
  zelvane::srand(12);
  EXPECT_EQ(titleAtNextWait(), "Zelvane - seed 12 - cross-eyed");
  closegraph();
  pc::setTitleNote("");
  EXPECT_EQ(titleAtNextWait(), "Zelvane");
}

// Scroll Lock over a stereogram drawn straight into the framebuffer: the field repeats at 106,
// a box of it at 101, as the program hides a letter.
TEST_F(WindowOnDummy, ScrollLockShowsWhatThePictureHidesAndGivesTheProgramNoKey) {
  registerbgidriver(BuiltinDriver::EGAVGA);
  int driver = VGA, mode = 2;
  initgraph(&driver, &mode, ".");
  ASSERT_EQ(graphresult(), grOk);
  std::mt19937 random(11);
  const auto inBox = [](int x, int y) { return x >= 150 && x < 330 && y >= 100 && y < 300; };
  std::vector<std::uint8_t> row(640);
  for (int y = 14; y <= 465; ++y) {
    for (int x = 639; x >= 0; --x) {
      const int shift = inBox(x, y) ? 101 : 106;
      row[x] = x + shift < 636 ? row[x + shift] : std::uint8_t(random() % 2 * 15);
    }
    for (int x = 0; x < 640; ++x) putpixel(x, y, row[x]);
  }
  SDL_SetWindowSize(frontEnd->sdlWindow(), 640, 480);
  frontEnd->pollKeys();
  int w = 0, h = 0;
  const std::vector<std::uint32_t> picture = frontEnd->readBack(w, h);
  ASSERT_EQ(picture.size(), std::size_t(640) * 480);

  const auto pressScrollLock = [this] {
    push(keyDown(SDLK_SCROLLLOCK));
    SDL_Event up = keyDown(SDLK_SCROLLLOCK);
    up.type = SDL_KEYUP;
    push(up);
    frontEnd->pollKeys();
  };
  pressScrollLock();
  EXPECT_TRUE(pc::display().keys.empty());
  const std::vector<std::uint32_t> revealed = frontEnd->readBack(w, h);
  ASSERT_EQ(revealed.size(), picture.size());
  // Away from the box's edges, where chance blurs any decoder by a few columns: white in it,
  // the picture at a quarter of its brightness around it.
  int wrong = 0;
  for (int y = 20; y < 460; ++y)
    for (int x = 0; x < 500; ++x) {
      bool nearEdge = false;
      for (int dx = -12; dx <= 12; ++dx) nearEdge |= inBox(x + dx, y) != inBox(x, y);
      if (nearEdge || (y >= 98 && y < 102) || (y >= 298 && y < 302)) continue;
      const std::uint32_t shown = revealed[std::size_t(y) * 640 + x] | 0xFF000000u;
      const std::uint32_t plain = picture[std::size_t(y) * 640 + x] | 0xFF000000u;
      const std::uint32_t expected =
          inBox(x - 5, y) && inBox(x, y) ? 0xFFFFFFFFu : 0xFF000000u | ((plain >> 2) & 0x3F3F3Fu);
      wrong += shown != expected;
    }
  EXPECT_EQ(wrong, 0);

  // Print Screen saves what the window shows: the reveal, named as one, the same pixels.
  const auto saved = [] {
    const tests::TempFolder folder;
    zelvane::srand(77);
    push(keyDown(SDLK_PRINTSCREEN));
    push(textInput("k"));
    EXPECT_EQ(getch(), 'k');
    return files::png::readPng("zelvane-77-revealed.png");
  }();
  ASSERT_TRUE(saved) << saved.error();
  std::vector<std::uint32_t> shownRgb;
  for (const std::uint32_t pixel : revealed) shownRgb.push_back(pixel & 0xFFFFFFu);
  EXPECT_TRUE(saved->pixels == shownRgb);

  pressScrollLock();
  EXPECT_TRUE(pc::display().keys.empty());
  EXPECT_TRUE(frontEnd->readBack(w, h) == picture);

  // A new picture starts shown as it is; on the text screen Scroll Lock does nothing.
  pressScrollLock();
  closegraph();
  pressScrollLock();
  EXPECT_TRUE(pc::display().keys.empty());
  std::vector<std::uint8_t> text(std::size_t(frontends::pixels::kTextPixelWidth) *
                                 frontends::pixels::kTextPixelHeight);
  pc::display().text.cursorVisible = false;
  frontends::pixels::renderTextScreen(pc::display().text, false, text);
  expectWindowShows(*frontEnd, 640, 480, frontends::pixels::kTextPixelWidth,
                    frontends::pixels::kTextPixelHeight, text, pc::textPalette());
}

// The window's own keys: Print Screen and Alt+Enter act on the window and never reach the
// program, wherever the program is waiting.
TEST_F(WindowOnDummy, PrintScreenAndAltEnterAreTheWindowsAndNeverReachTheProgram) {
  const tests::TempFolder folder;
  const auto fullScreen = [this] {
    return (SDL_GetWindowFlags(frontEnd->sdlWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
  };

  push(keyDown(SDLK_RETURN, KMOD_LALT));
  push(keyDown(SDLK_PRINTSCREEN));
  push(textInput("k"));
  EXPECT_EQ(getch(), 'k');
  EXPECT_TRUE(pc::display().keys.empty());
  EXPECT_TRUE(fullScreen());
  EXPECT_TRUE(std::filesystem::exists("zelvane-screen.png"));
  push(keyDown(SDLK_KP_ENTER, KMOD_RALT));
  push(textInput("k"));
  EXPECT_EQ(getch(), 'k');
  EXPECT_FALSE(fullScreen());

  // A picture: named after its seed and letters, the framebuffer pixel for pixel, and a
  // second one under a name of its own.
  registerbgidriver(BuiltinDriver::EGAVGA);
  int driver = VGA, mode = 2;
  initgraph(&driver, &mode, ".");
  ASSERT_EQ(graphresult(), grOk);
  for (int x = 0; x < 640; ++x) putpixel(x, x * 479 / 639, x % 16);
  zelvane::srand(4711);
  pc::setPictureLetters([] { return std::string("H I"); });
  for (int i = 0; i < 2; ++i) {
    push(keyDown(SDLK_PRINTSCREEN));
    push(textInput("k"));
    EXPECT_EQ(getch(), 'k');
  }
  EXPECT_TRUE(pc::display().keys.empty());
  EXPECT_EQ(std::string(SDL_GetWindowTitle(frontEnd->sdlWindow())),
            "Zelvane - seed 4711 - saved zelvane-4711-H_I-2.png");
  const base::IndexedImage framebuffer = pc::framebufferImage();
  std::vector<std::uint32_t> expected;
  for (std::uint8_t index : framebuffer.pixels) {
    const base::Rgb& c = framebuffer.palette[index];
    expected.push_back(std::uint32_t(c.r) << 16 | c.g << 8 | c.b);
  }
  for (const char* name : {"zelvane-4711-H_I.png", "zelvane-4711-H_I-2.png"}) {
    SCOPED_TRACE(name);
    const auto read = files::png::readPng(name);
    ASSERT_TRUE(read) << read.error();
    const base::RgbImage& saved = *read;
    EXPECT_EQ(saved.width, 640);
    EXPECT_EQ(saved.height, 480);
    EXPECT_EQ(saved.pixels, expected);
  }
  closegraph();
  pc::setPictureLetters(nullptr);
}

// Desktops take Print Screen for their own screenshots; Ctrl+F5 saves the screen as it does,
// and F5 alone or with Alt stays the program's key.
TEST_F(WindowOnDummy, CtrlF5SavesTheScreenAsPrintScreenDoes) {
  const tests::TempFolder folder;

  push(keyDown(SDLK_F5, KMOD_LCTRL));
  push(textInput("k"));
  EXPECT_EQ(getch(), 'k');
  EXPECT_TRUE(pc::display().keys.empty());
  EXPECT_TRUE(std::filesystem::exists("zelvane-screen.png"));
  push(keyDown(SDLK_F5, KMOD_RCTRL));
  push(textInput("k"));
  EXPECT_EQ(getch(), 'k');
  EXPECT_TRUE(std::filesystem::exists("zelvane-screen-2.png"));
  EXPECT_EQ(std::string(SDL_GetWindowTitle(frontEnd->sdlWindow())),
            "Zelvane - saved zelvane-screen-2.png");

  // F5, and Ctrl+Alt+F5, are the program's: 0 and their scan codes.
  push(keyDown(SDLK_F5));
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 63);
  push(keyDown(SDLK_F5, KMOD_LCTRL | KMOD_LALT));
  EXPECT_EQ(getch(), 0);
  EXPECT_NE(getch(), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
}

// The process ends in a child; the parent reads what it wrote to standard output.
struct Ending {
  const char* name;
  SDL_Event event;
  bool whileWaiting;  // getch, else kbhit
};

SDL_Event quitEvent() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}

SDL_Event windowClose() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  return event;
}

[[noreturn]] void closeInChild(const std::filesystem::path& out, const Ending& ending) {
  if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(90);
  if (openOnDummy() == nullptr) std::_Exit(91);
  cputs("Zelvane\n\rVersion 1.0\n\r");
  push(ending.event);
  if (ending.whileWaiting) {
    getch();
  } else {
    kbhit();
  }
  std::_Exit(92);
}

// Forked children (the default death test style) share the output path with the parent.
TEST(WindowClosing, EndsTheProcessWithStatus1AndPrintsNothingOfTheScreen) {
  const Ending endings[] = {{"quit while waiting", quitEvent(), true},
                            {"window closed while waiting", windowClose(), true},
                            {"window closed while busy", windowClose(), false}};
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    const auto out = outputPath("close");
    EXPECT_EXIT(closeInChild(out, ending), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(tests::readText(out), "");
    std::filesystem::remove(out);
  }
}

[[noreturn]] void exitInChild(const std::filesystem::path& out) {
  if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(90);
  if (openOnDummy() == nullptr) std::_Exit(91);
  gotoxy(1, 14);
  cputs("Press any key to Continue Cannot open data file: zlvv1.dat\r\n");
  zelvane::exit(3);
}

TEST(WindowExit, WritesTheTextScreenUpToTheCursorThenEndsWithTheStatus) {
  const auto out = outputPath("exit");
  EXPECT_EXIT(exitInChild(out), ::testing::ExitedWithCode(3), "");
  std::string expected(13, '\n');
  expected += "Press any key to Continue Cannot open data file: zlvv1.dat\n\n";
  EXPECT_EQ(tests::readText(out), expected);
  std::filesystem::remove(out);
}

// Standard output a pipe that nobody reads any more (zelvane | head -c0, a closed viewer):
// writing the final screen fails, and the status is still the program's.
[[noreturn]] void exitIntoClosedPipe() {
  int ends[2];
  if (::pipe(ends) != 0) std::_Exit(90);
  ::close(ends[0]);
  if (::dup2(ends[1], 1) < 0) std::_Exit(90);
  if (openOnDummy() == nullptr) std::_Exit(91);
  cputs("Press any key to Continue\r\n");
  zelvane::exit(1);
}

TEST(WindowExit, EndsWithTheStatusWhenStandardOutputIsAClosedPipe) {
  EXPECT_EXIT(exitIntoClosedPipe(), ::testing::ExitedWithCode(1), "");
}

[[noreturn]] void openWithout(const char* driver, const char* displayName) {
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
    ::unsetenv(name);
  if (driver != nullptr) ::setenv("SDL_VIDEODRIVER", driver, 1);
  if (displayName != nullptr) ::setenv("DISPLAY", displayName, 1);
  std::_Exit(openWindowFrontEnd().ok() ? 1 : 0);
}

TEST(WindowOpening, FailsQuietlyWhenNoDisplayServerTakesAWindow) {
  // A fresh process each time: a window opened by an earlier test would be given back.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Status 0 means a failure came back; nothing may be written on standard error.
  EXPECT_EXIT(openWithout(nullptr, nullptr), ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(openWithout(nullptr, ":4791"), ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(openWithout("x11", nullptr), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace zelvane::frontends::window
