/*
 * Checks how much room a terminal must offer for text and pictures, which emulator the environment
 * points to, and what command or escape sequence asks for that room. The three belong together:
 * the cells needed and the emulator found are what the command is built from. Sizes run from a
 * table, the rest are single calls with literal results.
 */
#include "frontends/terminal/room.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvane::frontends::terminal {
namespace {

struct RoomCase {
  const char* name;
  WindowSize size;
  PictureProtocol protocol;
  int columns;  // needed
  int rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const RoomCase& value, std::ostream* out) {
  *out << value.name;
}

// Columns and rows grow independently, and a side that is large enough is kept: 90 x 20 becomes 90
// x 24. In the vt340 case 484 / 80 gives cells 6 pixels wide, and 640 / 6 rounds up to 107
// columns.
const RoomCase kRoomCases[] = {
    {"TextFits", {80, 24, 640, 384}, PictureProtocol::None, 80, 24},
    {"TextLarger", {120, 40, 0, 0}, PictureProtocol::None, 120, 40},
    // kitty as it opens: 71 x 20 cells of 9 x 20 pixels.
    {"KittyAsItOpens", {71, 20, 640, 400}, PictureProtocol::Kitty, 80, 25},
    // xterm -ti vt340 as it opens, its border in the pixels.
    {"XtermAsItOpens", {80, 24, 484, 316}, PictureProtocol::Sixel, 107, 39},
    {"PixelsUnknown", {80, 24, 0, 0}, PictureProtocol::Sixel, 80, 24},
    {"PictureFitsAlready", {100, 40, 1000, 800}, PictureProtocol::Sixel, 100, 40},
    {"TextShortOfRows", {90, 20, 0, 0}, PictureProtocol::Kitty, 90, 24},
};

class RoomNeeded : public ::testing::TestWithParam<RoomCase> {};

TEST_P(RoomNeeded, ForTheScreensAndThePictures) {
  const WindowSize needed = roomNeeded(GetParam().size, GetParam().protocol);
  EXPECT_EQ(needed.columns, GetParam().columns);
  EXPECT_EQ(needed.rows, GetParam().rows);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, RoomNeeded, ::testing::ValuesIn(kRoomCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(Emulator, TheEnvironmentNamesTheTerminalItsTypeConfirms) {
  EXPECT_EQ(emulatorNamed("xterm-256color", "XTerm(379)", nullptr), Emulator::Xterm);
  EXPECT_EQ(emulatorNamed("xterm-kitty", nullptr, "1"), Emulator::Kitty);
  // Started from the other, each inherits its variable.
  EXPECT_EQ(emulatorNamed("xterm-kitty", "XTerm(379)", "1"), Emulator::Kitty);
  EXPECT_EQ(emulatorNamed("xterm-256color", "XTerm(379)", "1"), Emulator::Xterm);
  // The inherited variable alone is not enough: the type in the first argument has to agree with
  // it.
  EXPECT_EQ(emulatorNamed("tmux-256color", "XTerm(379)", nullptr), Emulator::Unknown);
  EXPECT_EQ(emulatorNamed(nullptr, nullptr, nullptr), Emulator::Unknown);
  EXPECT_EQ(emulatorNamed("foot", "XTerm(379)", nullptr), Emulator::Foot);
  EXPECT_EQ(emulatorNamed("foot-extra", nullptr, nullptr), Emulator::Foot);
}

TEST(RoomOnTheCommandLine, CommandsThatOpenATerminalWithTheCells) {
  EXPECT_EQ(commandWithRoom(Emulator::Xterm, PictureProtocol::Sixel, 107, 39),
            "xterm -ti vt340 -geometry 107x39");
  // Without pictures the vt340 option is left out.
  EXPECT_EQ(commandWithRoom(Emulator::Xterm, PictureProtocol::None, 80, 24),
            "xterm -geometry 80x24");
  EXPECT_EQ(commandWithRoom(Emulator::Kitty, PictureProtocol::Kitty, 80, 25),
            "kitty -o initial_window_width=80c -o initial_window_height=25c");
  EXPECT_EQ(commandWithRoom(Emulator::Foot, PictureProtocol::Sixel, 81, 26),
            "foot --window-size-chars=81x26");
  EXPECT_EQ(commandWithRoom(Emulator::Unknown, PictureProtocol::Sixel, 80, 24), "");
  // The sequence takes rows before columns, the reverse of the geometry option.
  EXPECT_EQ(sizeRequest(107, 39), "\x1b[8;39;107t");
}

}  // namespace
}  // namespace zelvane::frontends::terminal
