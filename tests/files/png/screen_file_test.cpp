/*
 * Checks how a saved picture gets its name, which file it goes to and what it holds when read
 * back. The stem is built from seed, letters and note, and the writer then adds .png or the first
 * free number. Names are relative, so the saving tests count on TempFolder being the working
 * directory for as long as it lives.
 */
#include "files/png/screen_file.h"
#include "files/png/png_read.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/harness.h"

namespace zelvane::tests {
namespace {

namespace fs = std::filesystem;

// Three by two pixels in three colours, every pixel told from its neighbours.
base::IndexedImage smallPicture() {
  base::IndexedImage image;
  image.width = 3;
  image.height = 2;
  image.pixels = {0, 1, 2, 2, 0, 1};
  image.palette = {{0, 0, 0}, {255, 85, 85}, {85, 255, 255}};
  return image;
}

TEST(ScreenFile, NamesThePictureAfterItsSeedAndLetters) {
  const struct {
    unsigned seed;
    const char* letters;
    const char* note;
    const char* stem;
  } cases[] = {
      {4711, "HIX", "", "zelvane-4711-HIX"},
      {4711, "H I", "", "zelvane-4711-H_I"},
      {0, " HI", "", "zelvane-0-_HI"},
      {65535, "HI ", "", "zelvane-65535-HI_"},
      {7, "   ", "", "zelvane-7-___"},
      {7, "", "", "zelvane-7"},
      {4711, "HI ", "cross-eyed", "zelvane-4711-HI_-cross-eyed"},
      {4711, "", "two words", "zelvane-4711-two-words"},
  };
  // Spaces become underscores in the letters but hyphens in the note: "H I" gives H_I, "two words"
  // gives two-words. An empty part goes together with its hyphen, so seed 7 alone gives zelvane-7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(files::png::pictureFileStem(c.seed, c.letters, c.note), c.stem);
  }
}

TEST(ScreenFile, TakesTheNextFreeNameAndLeavesWhatIsThere) {
  TempFolder folder;
  folder.write("shot.png", {'k', 'e', 'e', 'p'});
  // A link to nowhere is a name taken too: nothing is written through it.
  fs::create_symlink("elsewhere.png", "shot-2.png");
  const base::IndexedImage image = smallPicture();
  // The plain name and number 2 are taken, so the first free number is 3. A test for existence
  // that follows links would call shot-2.png free.
  EXPECT_EQ(*files::png::writeNewPicture("shot", image, {}), "shot-3.png");
  const std::string first = readText("shot-3.png");
  EXPECT_EQ(*files::png::writeNewPicture("shot", image, {}), "shot-4.png");
  EXPECT_EQ(*files::png::writeNewPicture("new", image, {}), "new.png");

  EXPECT_EQ(readText("shot.png"), "keep");
  EXPECT_TRUE(fs::is_symlink("shot-2.png"));
  EXPECT_FALSE(fs::exists("elsewhere.png"));
  // The same picture gives the same bytes, and the second save has not touched the first.
  EXPECT_EQ(readText("shot-3.png"), first);
  EXPECT_EQ(readText("shot-4.png"), first);
  const auto got = files::png::readPng("shot-3.png");
  ASSERT_EQ(reasonOf(got), "");
  const base::RgbImage& read = *got;
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  // Row by row, each index is replaced by its palette colour as 0xRRGGBB: index 1, {255, 85, 85},
  // reads back as 0xFF5555.
  EXPECT_EQ(read.pixels, (std::vector<std::uint32_t>{0x000000, 0xFF5555, 0x55FFFF, 0x55FFFF,
                                                     0x000000, 0xFF5555}));
}

TEST(ScreenFile, AFailedSaveLeavesNoFile) {
  TempFolder folder;
  EXPECT_EQ(reasonOf(files::png::writeNewPicture("missing/shot", smallPicture(), {})),
            "cannot write 'missing/shot.png': No such file or directory");

  base::IndexedImage broken = smallPicture();
  // Five pixels are left where 3 x 2 needs six. The save must fail without leaving even a partial
  // file.
  broken.pixels.pop_back();
  const auto written = files::png::writeNewPicture("shot", broken, {});
  EXPECT_FALSE(written);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace zelvane::tests
