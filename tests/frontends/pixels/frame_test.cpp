// The frames the window and the page show, made once for both.
#include "frontends/pixels/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontends/pixels/text_render.h"
#include "pc/host.h"

namespace zelvane::frontends::pixels {
namespace {

// A 4 x 2 VGA picture: black, light blue, white, light red / the reverse.
void openSmallPicture() {
  // The display is shared by all the tests, so each starts from a reset. The pixels below are
  // appended, and must come to exactly width times height, 8.
  pc::resetDisplay();
  pc::GraphicsState& g = pc::display().graphics;
  g.open = true;
  g.adapter = pc::Adapter::VGA;
  g.width = 4;
  g.height = 2;
  g.maxColour = 15;
  for (int colour : {0, 9, 15, 12, 12, 15, 9, 0}) g.pixels.push_back(pc::Pixel(colour));
}

TEST(Frame, APictureInEitherByteOrder) {
  openSmallPicture();
  struct Case {
    PixelOrder order;
    std::vector<std::uint32_t> expected;
  };
  // Colour 9 is red 85, green 85, blue 255: 0xFF5555FF with red high, 0xFFFF5555 with red and blue
  // swapped. Black and white read the same either way.
  const Case cases[] = {
      {PixelOrder::Argb,
       {0xFF000000, 0xFF5555FF, 0xFFFFFFFF, 0xFFFF5555, 0xFFFF5555, 0xFFFFFFFF, 0xFF5555FF,
        0xFF000000}},
      // R, G, B, A in memory: little-endian words with red lowest.
      {PixelOrder::Rgba,
       {0xFF000000, 0xFFFF5555, 0xFFFFFFFF, 0xFF5555FF, 0xFF5555FF, 0xFFFFFFFF, 0xFFFF5555,
        0xFF000000}},
  };
  for (const Case& c : cases) {
    FrameMaker frames(c.order);
    // The first argument is the cursor's blink phase, the second asks for the reveal.
    const Frame frame = frames.make(false, false);
    EXPECT_TRUE(frame.picture);
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(std::vector<std::uint32_t>(frame.pixels.begin(), frame.pixels.end()), c.expected);
  }
}

TEST(Frame, TheTextScreenWithItsCursorInTheBlinkPhase) {
  // The reset leaves no picture open, so the maker has to fall back to the text screen.
  pc::resetDisplay();
  pc::TextScreen& text = pc::display().text;
  text.cursorColumn = 1;
  text.cursorRow = 1;
  text.cursorVisible = true;
  FrameMaker frames(PixelOrder::Argb);
  const Frame dark = frames.make(false, false);
  EXPECT_FALSE(dark.picture);
  EXPECT_EQ(dark.width, kTextPixelWidth);
  EXPECT_EQ(dark.height, kTextPixelHeight);
  // Copied before the next make, so that the comparison holds even if the maker uses its pixels
  // again.
  const std::vector<std::uint32_t> unlit(dark.pixels.begin(), dark.pixels.end());
  const Frame lit = frames.make(true, false);
  // The cursor is in column 1, whose cells are the leftmost eight pixels, so the loop below
  // compares from x = 8 on.
  EXPECT_NE(std::vector<std::uint32_t>(lit.pixels.begin(), lit.pixels.end()), unlit);
  // Nothing but the cursor's cell changes.
  for (int y = 0; y < kTextPixelHeight; ++y)
    for (int x = 8; x < kTextPixelWidth; ++x)
      ASSERT_EQ(lit.pixels[std::size_t(y) * kTextPixelWidth + x],
                unlit[std::size_t(y) * kTextPixelWidth + x]);
}

TEST(Frame, RevealIsDrawnOverTheCurrentPictureAndLeavesThePlainOneAlone) {
  openSmallPicture();
  FrameMaker frames(PixelOrder::Argb);
  const Frame plainFrame = frames.make(false, false);
  const std::vector<std::uint32_t> plain(plainFrame.pixels.begin(), plainFrame.pixels.end());
  const Frame revealedFrame = frames.make(false, true);
  const std::vector<std::uint32_t> revealed(revealedFrame.pixels.begin(),
                                            revealedFrame.pixels.end());
  EXPECT_NE(revealed, plain);
  // The reveal must not have been drawn into the pixels kept for the plain picture, or they would
  // come back here.
  const Frame again = frames.make(false, false);
  EXPECT_EQ(std::vector<std::uint32_t>(again.pixels.begin(), again.pixels.end()), plain);

  // A new picture is revealed afresh, not from what was kept of the last.
  pc::display().graphics.pixels.assign(8, pc::Pixel(15));
  // The pixels were replaced without telling the maker, at the same size, so it has to notice the
  // new content itself.
  const Frame white = frames.make(false, true);
  EXPECT_NE(std::vector<std::uint32_t>(white.pixels.begin(), white.pixels.end()), revealed);
  // A picture of a single colour has nothing to set its first pixel apart from its last.
  EXPECT_EQ(white.pixels[0], white.pixels[7]);
}

}  // namespace
}  // namespace zelvane::frontends::pixels
