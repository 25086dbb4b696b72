/*
 * Plays scripted keys through runMainLoop on the test machine, then checks the screens, the letter
 * slots and how the run ended. Keys are queued before runProgram. A run that asks for more than
 * were typed ends with KeysRanOut, which lets a test stop at a chosen prompt and inspect the state
 * there. The onWait hook looks at the display at each wait, so graphics screens are captured
 * before the program moves on. Tests that run several cases in one body call SetUp again between
 * runs.
 */
#include "program/main_loop.h"

#include <sys/stat.h>

#include <filesystem>

#include "pc/graphics.h"
#include "tests/harness.h"

namespace zelvane::tests {
namespace {

constexpr int kEsc = 27;

class MainLoop : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    folder.write("zlvv1.dat", numberedGlyphFile());
    // Waits in text mode add nothing, so pictures.size() counts the waits made while graphics were
    // open.
    frontEnd.onWait = [this] {
      if (display().graphics.open) pictures.push_back(framebufferColours());
    };
  }
  // Title key, three blanks and the confirming key.
  void typeBlankPicture() {
    frontEnd.typeEach("t   ");
    frontEnd.type({'\r'});
  }

  TempFolder folder;
  std::vector<std::vector<std::uint8_t>> pictures;  // the screen at each wait in graphics
};

// Expected place of the done prompt, 272 x 8 dots, in the cleared band at the foot. It is centred
// from the highest column: (639 - 272) / 2 = 183, and on Hercules (719 - 272) / 2 = 223. Its top
// row is one below bandTop.
struct BandCase {
  Adapter adapter;
  int promptX, promptY;
  int bandTop, bandBottom;
};

TEST_F(MainLoop, DonePromptStandsCentredInTheClearedBand) {
  const BandCase cases[] = {
      {Adapter::CGA, 183, 187, 186, 199},      {Adapter::EGA64, 183, 187, 186, 199},
      {Adapter::EGA, 183, 337, 336, 349},      {Adapter::EGAMono, 183, 337, 336, 349},
      {Adapter::VGA, 183, 467, 466, 479},      {Adapter::MCGA, 183, 467, 466, 479},
      {Adapter::Hercules, 223, 335, 334, 347},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    // SetUp leaves pictures as it is, so each case empties it to count just its own wait.
    pictures.clear();
    frontEnd.setAdapter(c.adapter);
    typeBlankPicture();
    EXPECT_EQ(runProgram(runMainLoop).ending, Ending::KeysRanOut);
    ASSERT_EQ(pictures.size(), 1u);
    const auto& g = display().graphics;
    int lit = 0;
    for (int y = c.bandTop - 1; y <= c.bandBottom; ++y)
      for (int x = 0; x < g.width; ++x) {
        const int colour = g.pixel(x, y);
        if (y == c.bandTop - 1) continue;  // the last dot row may hold dots
        if (colour == 0) continue;
        ++lit;
        EXPECT_EQ(colour, g.maxColour);
        EXPECT_GE(x, c.promptX);
        EXPECT_LT(x, c.promptX + 272);
        EXPECT_GE(y, c.promptY);
        EXPECT_LT(y, c.promptY + 8);
      }
    // Without this count an empty band would pass the position checks above.
    EXPECT_GT(lit, 100);
    // The dots reach down to the row above the band.
    int lastDotRow = 0;
    for (int y = 0; y < c.bandTop; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.pixel(x, y) != 0) lastDotRow = y;
    // A band cleared too high would erase these dots. On VGA the last dot row must be 465, just
    // above the band at 466.
    EXPECT_EQ(lastDotRow, c.bandTop - 1);
    SetUp();
  }
}

// The first burst confirms with Enter and leaves 'a' and an Up arrow behind it. If 'a' survived
// the drawing it would end the done prompt without a wait, and pictures would stay empty.
TEST_F(MainLoop, KeysTypedWhileDrawingAreDiscarded) {
  frontEnd.typeEach("t   ");
  frontEnd.type({'\r', 'a', 0, 72});  // confirmed, then typed on while the picture is drawn
  frontEnd.type({'k'});               // ends the done prompt
  frontEnd.type({kEsc});
  const Outcome outcome = runProgram(runMainLoop);
  EXPECT_EQ(outcome.ending, Ending::Exited);
  EXPECT_EQ(outcome.status, 1);
  // The prompt waited for a key of its own, and the dialog started empty.
  EXPECT_EQ(pictures.size(), 1u);
  EXPECT_EQ(row(1), "Zelvane");
}

// The prompt takes the leading 0 and returns. The 77 left behind is the code of 'M', so the new
// dialog fills slot 0 with it at once, and the two blanks fill the other slots.
TEST_F(MainLoop, AnExtendedKeyAtThePromptLeavesItsScanCodeForTheDialog) {
  typeBlankPicture();
  frontEnd.type({0, 77});  // Right arrow
  frontEnd.typeEach("  ");
  EXPECT_EQ(runProgram(runMainLoop).ending, Ending::KeysRanOut);
  EXPECT_EQ(display().text.at(28, 6).code, 'M');
  EXPECT_EQ(letterChoice.slots[0], 'M');
}

// The second picture needs no title key, because the done prompt leads straight back to the
// dialog. Ten registrations over two pictures means five for each.
TEST_F(MainLoop, EveryPictureRegistersAndDetectsAfresh) {
  typeBlankPicture();
  frontEnd.type({'k'});
  frontEnd.typeEach("   ");
  frontEnd.type({'\r'});
  EXPECT_EQ(runProgram(runMainLoop).ending, Ending::KeysRanOut);
  EXPECT_EQ(pictures.size(), 2u);
  EXPECT_EQ(display().graphics.registrations, 10);
  EXPECT_EQ(display().graphics.detections, 2);
  EXPECT_EQ(screenMetrics.maxX, 639);
  EXPECT_EQ(screenMetrics.maxY, 479);
  EXPECT_EQ(screenMetrics.maxColour, 15);
}

// Each case runs twice: first without a key for the halt prompt, to read the message, then with
// one, to see the program exit with status 1.
TEST_F(MainLoop, AFailedOpenShowsTheMessageWaitsForAKeyAndExits) {
  struct Case {
    const char* name;
    Adapter adapter;
    const char* driverFile;  // "" none, "file" a file, "dir" unreadable, "fifo" a pipe
    const char* message;
  };
  const Case cases[] = {
      {"no hardware", Adapter::None, "", "Graphics hardware not detected"},
      {"3270 without driver", Adapter::PC3270, "", "Device driver file not found (PC3270.BGI)"},
      {"3270 with a file", Adapter::PC3270, "file", "Invalid device driver file (PC3270.BGI)"},
      {"3270 unreadable", Adapter::PC3270, "dir", "Graphics I/O error"},
      {"3270 with a pipe", Adapter::PC3270, "fifo", "Device driver file not found (PC3270.BGI)"},
  };
  // Opening a pipe can block until its other end is opened, so the guard covers the whole loop.
  const HangGuard guard(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const auto driver = folder.path() / "PC3270.BGI";
    // The folder lasts through all the cases, so what the previous case left under this name must
    // go first.
    std::filesystem::remove_all(driver);
    if (std::string(c.driverFile) == "file") folder.write("PC3270.BGI", {1, 2, 3});
    if (std::string(c.driverFile) == "dir") std::filesystem::create_directory(driver);
    if (std::string(c.driverFile) == "fifo") {
      ASSERT_EQ(::mkfifo(driver.c_str(), 0600), 0);
    }
    frontEnd.setAdapter(c.adapter);
    typeBlankPicture();

    // Without a key the program stays at the halt prompt.
    EXPECT_EQ(runProgram(runMainLoop).ending, Ending::KeysRanOut);
    // The message follows the dialog's prompt on row 14 and wraps at column 80.
    const std::string written = display().text.rowText(14).substr(51) + row(15);
    // The dialog's prompt fills columns 1 to 51, which leaves 29 on row 14. The "PC3270.BGI not
    // found" message has 57 characters with its prefix, so 28 go on to row 15.
    EXPECT_EQ(written, std::string("Graphics Error: ") + c.message);
    EXPECT_EQ(row(16), "Press any key to halt:");
    EXPECT_EQ(display().text.cursorRow, 16);
    EXPECT_EQ(display().text.cursorColumn, 23);

    // The folder is kept here, and the pipe is not made again because mkfifo fails on a name that
    // exists.
    SetUp();
    if (std::string(c.driverFile) == "file") folder.write("PC3270.BGI", {1, 2, 3});
    if (std::string(c.driverFile) == "dir") std::filesystem::create_directories(driver);
    frontEnd.setAdapter(c.adapter);
    typeBlankPicture();
    frontEnd.type({'x'});
    const Outcome outcome = runProgram(runMainLoop);
    EXPECT_EQ(outcome.ending, Ending::Exited);
    EXPECT_EQ(outcome.status, 1);
    // The hook adds to one list over all the cases, so a single wait in graphics mode in either
    // run would show here.
    EXPECT_TRUE(pictures.empty());
  }
}

// Terminals open at 80 x 24 (and tmux gives a pane that in an 80 x 25 one): the terminal
// front end shows such a terminal the first 24 rows, which is all of every text screen only
// while none of them writes, colours or leaves the cursor on row 25.
TEST_F(MainLoop, NoTextScreenUsesTheLastRow) {
  struct Journey {
    const char* name;
    Adapter adapter;
    bool glyphFile;
    std::vector<std::vector<int>> keys;
  };
  // In the first journey M, A and B fill the slots, 'c' confirms them and the second Backspace
  // ends the done prompt. The last journey has no key after Enter: without its glyph file the
  // program must exit without waiting.
  const Journey journeys[] = {
      {"picture and back, then ESC",
       Adapter::VGA,
       true,
       {{'t'}, {'h'}, {8}, {0, 77}, {'a'}, {'b'}, {'c'}, {8}, {'c'}, {'\r'}, {'k'}, {kEsc}}},
      {"ESC at the confirming prompt", Adapter::VGA, true, {{'t'}, {'a'}, {'b'}, {'c'}, {kEsc}}},
      {"no graphics hardware", Adapter::None, true, {{'t'}, {'a'}, {' '}, {'c'}, {'\r'}, {'q'}}},
      {"a 3270 without its driver",
       Adapter::PC3270,
       true,
       {{'t'}, {' '}, {' '}, {' '}, {'\r'}, {'q'}}},
      {"no glyph file", Adapter::VGA, false, {{'t'}, {'x'}, {'y'}, {'z'}, {'\r'}}},
  };
  // Blank cells may have any foreground colour, but bits 0x70 hold the background and would show
  // as a coloured bar: 0x0E passes, 0x1E does not.
  const auto lastRowFree = [] {
    const pc::TextScreen& text = display().text;
    if (text.cursorRow >= 25) return false;
    for (int column = 1; column <= 80; ++column) {
      const pc::TextCell& cell = text.at(column, 25);
      if ((cell.code != ' ' && cell.code != 0) || (cell.attribute & 0x70) != 0) return false;
    }
    return true;
  };
  for (const Journey& journey : journeys) {
    SCOPED_TRACE(journey.name);
    SetUp();
    if (!journey.glyphFile) std::filesystem::remove(folder.path() / "zlvv1.dat");
    frontEnd.setAdapter(journey.adapter);
    for (const auto& key : journey.keys) frontEnd.type(key);
    int textWaits = 0;
    // This replaces the hook that SetUp installed, so it has to be set after that call.
    frontEnd.onWait = [&] {
      if (display().graphics.open) return;
      ++textWaits;
      EXPECT_TRUE(lastRowFree()) << "at wait " << textWaits << ": \"" << row(25)
                                 << "\", cursor row " << display().text.cursorRow;
    };
    const Outcome outcome = runProgram(runMainLoop);
    EXPECT_EQ(outcome.ending, Ending::Exited);
    EXPECT_EQ(frontEnd.burstsLeft(), 0u);
    EXPECT_GE(textWaits, 3);
    // The last text is written after the final wait, where the hook no longer sees it.
    EXPECT_TRUE(lastRowFree()) << "at the end: \"" << row(25) << "\"";
  }
}

}  // namespace
}  // namespace zelvane::tests
