// zelvane-reveal and the decoder on real pictures: what the program hides comes back out.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "analysis/depth_map.h"
#include "analysis/hidden_picture.h"
#include "files/png/png_read.h"
#include "files/png/png_write.h"
#include "frontends/pixels/present.h"
#include "tests/harness.h"
#include "tests/tools/reveal/letter_truth.h"
#include "tests/tools/tool_runner.h"
#include "tools/reveal/picture_read.h"
#include "tools/reveal/reveal.h"

namespace zelvane::tests {
namespace {

namespace fs = std::filesystem;
using analysis::Depth;

const std::string kRender = ZELVANE_RENDER_EXE;
const std::string kReveal = ZELVANE_REVEAL_EXE;

class Reveal : public ::testing::Test {
 protected:
  base::RgbImage renderPicture(const Screen& screen, const std::string& letters, int seed,
                               const std::string& name) {
    const ToolRun run = runTool(kRender,
                                {"--glyphs", kGlyphFile, "--adapter", screen.adapter, "--seed",
                                 std::to_string(seed), "-o", name, letters},
                                folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    const base::RgbImage image = readPicture((folder.path() / name).string());
    return image;
  }

  TempFolder folder;
};

// The comparison runs over the dot field's rows, and over the columns whose partner one period
// to the right lies in the field too (0 to 5P - 1).
struct Comparison {
  int nearerExpected = 0;
  int nearerFound = 0;
  int wrongNearEdges = 0;  // within kSharp columns of a change in the expected region
  int wrongAtEdges = 0;    // within kEdge columns
  int wrongElsewhere = 0;
  int fieldPixels = 0;
  int fieldFound = 0;  // repeats at the period
  int edges = 0;       // places in the rows where the expected region starts or ends
  // Wrong pixels at the right edges of the letters' runs: found beyond the edge, or short of it.
  int beyondRightEdges = 0;
  int shortOfRightEdges = 0;
};
// Where a letter's run starts the program draws five columns of fresh dots that repeat at no
// shift, and with two colours half the dots agree with either shift by chance: a stretch runs
// on into its neighbour for a few columns, up to the five fresh ones and a little more.
constexpr int kSharp = 3;
constexpr int kEdge = 8;

Comparison compare(const Screen& screen, const std::vector<Depth>& depths,
                   const std::vector<bool>& expected) {
  Comparison result;
  for (int y = 14; y <= screen.height - 15; ++y)
    for (int x = 0; x < 5 * screen.period; ++x) {
      const std::size_t i = std::size_t(y) * screen.width + x;
      const bool want = expected[i];
      const bool found = depths[i] == Depth::RepeatsAtPMinus5;
      result.nearerExpected += want;
      result.nearerFound += found;
      ++result.fieldPixels;
      result.fieldFound += depths[i] == Depth::RepeatsAtP;
      result.edges += x > 0 && expected[i - 1] != want;
      if (want == found) continue;
      // The field's end is an edge too: from 5P on, nothing repeats at the period.
      int distance = 5 * screen.period - x;
      bool rightEdge = false;
      for (int k = std::max(0, x - kEdge); k <= std::min(screen.width - 1, x + kEdge); ++k)
        if (expected[std::size_t(y) * screen.width + k] != want && std::abs(k - x) < distance) {
          distance = std::abs(k - x);
          // A run of the letter's region ends between this pixel and that one.
          rightEdge = want ? k > x : k < x;
        }
      if (distance <= kEdge && rightEdge)
        (want ? result.shortOfRightEdges : result.beyondRightEdges)++;
      if (distance > kEdge) {
        ++result.wrongElsewhere;
        // Twelve or more columns that agree at a wrong shift by chance: rare, and reported.
        std::printf("wrong at (%d, %d), far from any edge\n", x, y);
      } else {
        ++result.wrongAtEdges;
        result.wrongNearEdges += distance <= kSharp;
      }
    }
  return result;
}

struct LetterCase {
  const Screen* screen;
  const char* letters;
  int seed;
};

TEST_F(Reveal, RecoversEachLetterShiftedFiveColumnsRight) {
  const LetterCase cases[] = {
      {&kVga, "HIX", 4711}, {&kVga, "MWB", 1},     {&kHerc, "QAZ", 99},
      {&kEga, "OTK", 777},  {&kEgaMono, "E G", 0}, {&kCga, "SRY", 65535},
  };
  for (const LetterCase& c : cases) {
    const Screen& screen = *c.screen;
    SCOPED_TRACE(std::string(screen.adapter) + " " + c.letters);
    const base::RgbImage picture = renderPicture(screen, c.letters, c.seed, "pic.png");
    ASSERT_EQ(picture.width, screen.width);
    const auto found = analysis::findHiddenPicture(picture.pixels, picture.width, picture.height);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->period, screen.period);
    EXPECT_EQ(found->letterShift, screen.period - 5);
    const analysis::DepthMap& map = found->map;
    const std::vector<Depth> depths = analysis::classify(map, screen.period);
    const Comparison result = compare(screen, depths, nearerRegion(screen, c.letters));

    EXPECT_GT(result.nearerExpected, 5000);
    EXPECT_LE(result.wrongElsewhere, result.nearerExpected / 5000);
    // The letters come back whole but for their outlines, and those are sharp: chance moves
    // an edge by about a column; one misplaced column would add one at every edge.
    EXPECT_LT(result.wrongAtEdges, result.edges * 13 / 10);
    EXPECT_LT(result.wrongAtEdges - result.wrongNearEdges, result.edges / 5);
    EXPECT_GT(result.nearerFound, result.nearerExpected * 9 / 10);
    EXPECT_GT(result.fieldFound, (result.fieldPixels - result.nearerExpected) * 9 / 10);
    // In place to the column: at the runs' right edges chance carries either stretch on about
    // as far (a tie is never P - 5, so counts as short); one column off tips the balance.
    EXPECT_LT(result.beyondRightEdges, result.shortOfRightEdges);
    EXPECT_LT(result.shortOfRightEdges, 3 * result.beyondRightEdges);

    // The tool draws the same map: white where the decoder finds P - 5 or nearer, dark grey
    // at P, black where no shift is found.
    const ToolRun run = runTool(kReveal, {"pic.png"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "pic-revealed.png: " + std::to_string(screen.width) + " x " +
                           std::to_string(screen.height) + ", scale 1, period " +
                           std::to_string(screen.period) + ", letters at period - 5; made from \"" +
                           c.letters + "\", seed " + std::to_string(c.seed) + "\n");
    const base::RgbImage revealed = readPicture((folder.path() / "pic-revealed.png").string());
    ASSERT_EQ(revealed.pixels.size(), map.shifts.size());
    int differences = 0;
    for (std::size_t i = 0; i < map.shifts.size(); ++i) {
      const int shift = map.shifts[i];
      const std::uint32_t expected = shift <= 0                   ? 0x000000
                                     : shift <= screen.period - 5 ? 0xFFFFFF
                                     : shift == screen.period     ? 0x404040
                                                                  : revealed.pixels[i];
      differences += revealed.pixels[i] != expected;
    }
    EXPECT_EQ(differences, 0);
  }
}

TEST_F(Reveal, ThreeBlanksHideNothing) {
  for (const Screen* screen : {&kVga, &kHerc, &kCga}) {
    for (int seed : {0, 12345}) {
      SCOPED_TRACE(std::string(screen->adapter) + " seed " + std::to_string(seed));
      const base::RgbImage picture = renderPicture(*screen, "   ", seed, "blank.png");
      const auto found = analysis::findHiddenPicture(picture.pixels, picture.width, picture.height);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->period, screen->period);
      EXPECT_EQ(found->letterShift, 0);
      const Comparison result = compare(*screen, analysis::classify(found->map, screen->period),
                                        nearerRegion(*screen, "   "));
      EXPECT_EQ(result.nearerExpected, 0);
      EXPECT_LT(result.nearerFound, result.fieldPixels / 2000);  // chance alone
      EXPECT_GT(result.fieldFound, result.fieldPixels * 99 / 100);
    }
  }
}

// Found letters over the letters' region, |found and expected| / |found or expected|, over
// the dot rows and the columns whose partner lies in the field; `white` is per picture pixel.
double overlap(const Screen& screen, const std::vector<bool>& white,
               const std::vector<bool>& expected) {
  int both = 0, either = 0;
  for (int y = 14; y <= screen.height - 15; ++y)
    for (int x = 0; x < 5 * screen.period; ++x) {
      const std::size_t i = std::size_t(y) * screen.width + x;
      both += white[i] && expected[i];
      either += white[i] || expected[i];
    }
  return either == 0 ? 0.0 : double(both) / either;
}

// The PNG file without chunks of one type: a picture saved by something that keeps no notes
// (tEXt) or no shape (pHYs).
std::vector<std::uint8_t> without(const std::vector<std::uint8_t>& png, const std::string& drop) {
  std::vector<std::uint8_t> kept(png.begin(), png.begin() + 8);
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                               std::size_t(png[at + 2]) << 8 | png[at + 3];
    const std::string type(png.begin() + std::ptrdiff_t(at + 4),
                           png.begin() + std::ptrdiff_t(at + 8));
    if (type != drop)
      kept.insert(kept.end(), png.begin() + std::ptrdiff_t(at),
                  png.begin() + std::ptrdiff_t(at + 12 + length));
    at += 12 + length;
  }
  return kept;
}

struct ScaledCase {
  const Screen* screen;
  int scale;
  bool crossEyed;
  const char* letters;
};

TEST_F(Reveal, FindsScaleAndDepthOfEveryPictureTheRendererMakes) {
  const ScaledCase cases[] = {
      {&kVga, 1, false, "HIX"},     {&kVga, 1, true, "HIX"},     {&kVga, 3, false, "MWB"},
      {&kVga, 4, true, "MWB"},      {&kEga, 2, false, "OTK"},    {&kEga, 3, true, "OTK"},
      {&kEgaMono, 4, false, "E G"}, {&kEgaMono, 1, true, "AZA"}, {&kCga, 3, false, "SRY"},
      {&kCga, 2, true, "SRY"},      {&kHerc, 2, false, "QAZ"},   {&kHerc, 4, true, "QAZ"},
  };
  for (const ScaledCase& c : cases) {
    const Screen& screen = *c.screen;
    const std::string depth = c.crossEyed ? "period + 5" : "period - 5";
    SCOPED_TRACE(std::string(screen.adapter) + " scale " + std::to_string(c.scale) + " " + depth);
    std::vector<std::string> render = {"--glyphs", kGlyphFile, "--adapter", screen.adapter,
                                       "--seed",   "321",      "--scale",   std::to_string(c.scale),
                                       "-o",       "pic.png",  c.letters};
    if (c.crossEyed) render.push_back("--cross-eyed");
    ASSERT_EQ(runTool(kRender, render, folder.path()).status, 0);

    const ToolRun run = runTool(kReveal, {"pic.png"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const int s = c.scale;
    EXPECT_EQ(run.out, "pic-revealed.png: " + std::to_string(screen.width * s) + " x " +
                           std::to_string(screen.height * s) + ", scale " + std::to_string(s) +
                           ", period " + std::to_string(screen.period) + ", letters at " + depth +
                           "; made from \"" + c.letters + "\", seed 321\n");
    const base::RgbImage revealed = readPicture((folder.path() / "pic-revealed.png").string());
    ASSERT_EQ(revealed.width, screen.width * s);
    ASSERT_EQ(revealed.height, screen.height * s);
    // Every screen pixel of a picture pixel tells the same; the letters are white.
    std::vector<bool> white(std::size_t(screen.width) * screen.height);
    int uneven = 0;
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x) {
        const std::uint32_t first = revealed.pixels[std::size_t(y * s) * revealed.width + x * s];
        for (int k = 0; k < s * s; ++k)
          uneven +=
              revealed.pixels[std::size_t(y * s + k / s) * revealed.width + x * s + k % s] != first;
        white[std::size_t(y) * screen.width + x] = first == 0xFFFFFF;
      }
    EXPECT_EQ(uneven, 0);
    EXPECT_GT(overlap(screen, white, nearerRegion(screen, c.letters)), 0.85);

    // The renderer's notes are read where present and needed nowhere: without them the same
    // finding and the same picture, only no word of what made it.
    const std::vector<std::uint8_t> stripped =
        without(readBytes(folder.path() / "pic.png"), "tEXt");
    ASSERT_LT(stripped.size(), readBytes(folder.path() / "pic.png").size());
    folder.write("bare.png", stripped);
    const ToolRun bare = runTool(kReveal, {"bare.png"}, folder.path());
    ASSERT_EQ(bare.status, 0) << bare.err;
    const std::string made = std::string("; made from \"") + c.letters + "\", seed 321\n";
    ASSERT_TRUE(run.out.ends_with(made)) << run.out;
    EXPECT_EQ("pic" + bare.out.substr(4), run.out.substr(0, run.out.size() - made.size()) + "\n");
    const base::RgbImage bareRevealed = readPicture((folder.path() / "bare-revealed.png").string());
    EXPECT_TRUE(bareRevealed.pixels == revealed.pixels);
  }
}

// A picture of depths is told from the program's by its separations alone, so a picture of
// the program's without the notes that name it must not pass for one: at its letters' edges a
// few pixels read at the shifts between.
TEST_F(Reveal, WithoutItsNotesAPictureOfTheProgramsIsStillReadAsOne) {
  const LetterCase cases[] = {
      {&kVga, "MWB", 1}, {&kVga, "   ", 2},  {&kEga, "AZA", 3},  {&kEgaMono, "E G", 4},
      {&kCga, "AZA", 1}, {&kCga, "OTK", 77}, {&kHerc, "QAZ", 5}, {&kHerc, "   ", 6},
  };
  for (const LetterCase& c : cases)
    for (const bool crossEyed : {false, true}) {
      SCOPED_TRACE(std::string(c.screen->adapter) + " \"" + c.letters + "\"" +
                   (crossEyed ? " cross-eyed" : ""));
      std::vector<std::string> render = {
          "--glyphs", kGlyphFile, "--adapter", c.screen->adapter, "--seed", std::to_string(c.seed),
          "-o",       "pic.png",  c.letters};
      if (crossEyed) render.push_back("--cross-eyed");
      ASSERT_EQ(runTool(kRender, render, folder.path()).status, 0);
      folder.write("bare.png", without(readBytes(folder.path() / "pic.png"), "tEXt"));
      const ToolRun run = runTool(kReveal, {"-o", "out.png", "bare.png"}, folder.path());
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string depth = std::string(c.letters) == "   " ? "nothing hidden"
                                : crossEyed                     ? "letters at period + 5"
                                                                : "letters at period - 5";
      EXPECT_EQ(run.out, "out.png: " + std::to_string(c.screen->width) + " x " +
                             std::to_string(c.screen->height) + ", scale 1, period " +
                             std::to_string(c.screen->period) + ", " + depth + "\n");
    }
}

// A screenshot of the window: the picture at 4:3 on black borders, columns at a whole number,
// rows stretched unevenly, as the window presents it.
base::RgbImage asInWindow(const base::RgbImage& picture, int windowW, int windowH) {
  const frontends::pixels::Rect r =
      frontends::pixels::placeScreen(windowW, windowH, picture.width).rect;
  base::RgbImage shot{windowW, windowH, std::vector<std::uint32_t>(std::size_t(windowW) * windowH)};
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      shot.pixels[std::size_t(r.y + y) * windowW + r.x + x] =
          picture.pixels[std::size_t(y * picture.height / r.h) * picture.width +
                         x * picture.width / r.w];
  return shot;
}

TEST_F(Reveal, FindsThePictureInAScreenshotOfTheWindow) {
  struct Shot {
    const Screen* screen;
    bool crossEyed;
    int windowW, windowH;
    int scale;
  };
  const Shot shots[] = {{&kVga, false, 1000, 700, 1},
                        {&kVga, true, 1400, 1100, 2},
                        {&kEga, true, 2000, 1500, 3},
                        {&kCga, false, 1300, 990, 2},
                        {&kHerc, true, 1500, 1200, 2}};
  for (const Shot& c : shots) {
    const Screen& screen = *c.screen;
    SCOPED_TRACE(std::string(screen.adapter) + " in " + std::to_string(c.windowW) + " x " +
                 std::to_string(c.windowH));
    std::vector<std::string> render = {
        "--glyphs", kGlyphFile, "--adapter", screen.adapter, "--seed", "9", "-o", "pic.png", "WEB"};
    if (c.crossEyed) render.push_back("--cross-eyed");
    ASSERT_EQ(runTool(kRender, render, folder.path()).status, 0);
    const base::RgbImage picture = readPicture((folder.path() / "pic.png").string());
    const base::RgbImage shot = asInWindow(picture, c.windowW, c.windowH);
    const auto found = analysis::findHiddenPicture(shot.pixels, shot.width, shot.height);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->groups.scale, c.scale);
    EXPECT_EQ(found->period, screen.period);
    EXPECT_EQ(found->letterShift, screen.period + (c.crossEyed ? 5 : -5));
    // Back on the picture's own pixels, through the middle of each.
    const frontends::pixels::Rect r =
        frontends::pixels::placeScreen(c.windowW, c.windowH, screen.width).rect;
    std::vector<bool> white(std::size_t(screen.width) * screen.height);
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x) {
        const int shotX = r.x + x * c.scale + c.scale / 2;
        const int shotY = r.y + int((y + 0.5) * r.h / screen.height);
        white[std::size_t(y) * screen.width + x] =
            found->map.at(shotX, shotY) == found->letterShift;
      }
    EXPECT_GT(overlap(screen, white, nearerRegion(screen, "WEB")), 0.85);
  }
}

TEST_F(Reveal, TheRevealedPictureHasTheShapeOfTheOneRevealed) {
  ASSERT_EQ(runTool(kRender,
                    {"--glyphs", kGlyphFile, "--adapter", "ega", "--scale", "2", "--dpi", "300",
                     "-o", "pic.png", "EGA"},
                    folder.path())
                .status,
            0);
  // Its own pHYs, density and all; without one, the shape of the mode it is an enlargement
  // of; a screenshot's square pixels for anything else.
  folder.write("bare.png", without(readBytes(folder.path() / "pic.png"), "pHYs"));
  const base::RgbImage picture = readPicture((folder.path() / "pic.png").string());
  const base::RgbImage shot = asInWindow(picture, 1400, 1000);
  base::IndexedImage shotIndexed{shot.width, shot.height, {}, {}};
  for (const std::uint32_t colour : shot.pixels) {
    std::size_t entry = 0;
    while (entry < shotIndexed.palette.size() &&
           shotIndexed.palette[entry] != base::Rgb{std::uint8_t(colour >> 16),
                                                   std::uint8_t(colour >> 8), std::uint8_t(colour)})
      ++entry;
    if (entry == shotIndexed.palette.size())
      shotIndexed.palette.push_back(
          {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
    shotIndexed.pixels.push_back(std::uint8_t(entry));
  }
  ASSERT_EQ(reasonOf(files::png::writePng((folder.path() / "shot.png").string(), shotIndexed)), "");
  struct Case {
    const char* input;
    std::uint32_t x, y;
    bool metre;
  };
  for (const Case& c : {Case{"pic.png", 11811, 8612, true}, Case{"bare.png", 48, 35, false},
                        Case{"shot.png", 1, 1, false}}) {
    SCOPED_TRACE(c.input);
    const ToolRun run = runTool(kReveal, {"-o", "out.png", c.input}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const files::png::PngInfo info = readPictureInfo((folder.path() / "out.png").string());
    EXPECT_EQ(info.pixelsPerUnitX, c.x);
    EXPECT_EQ(info.pixelsPerUnitY, c.y);
    EXPECT_EQ(info.unitIsMetre, c.metre);
    EXPECT_TRUE(info.texts.empty());
  }
}

TEST(RevealOutputName, TakesThePictureNameWithoutItsPngOrJpegEnding) {
  const std::pair<const char*, const char*> cases[] = {
      {"stereogram.png", "stereogram-revealed.png"},
      {"dir/PIC.PNG", "dir/PIC-revealed.png"},
      {"a.b.png", "a.b-revealed.png"},
      {"picture", "picture-revealed.png"},
      {".png", ".png-revealed.png"},
      {"chat/Photo.JPG", "chat/Photo-revealed.png"},
      {"shot.jpeg", "shot-revealed.png"},
      {"shot.jpeg.gif", "shot.jpeg.gif-revealed.png"},
  };
  for (const auto& [input, output] : cases)
    EXPECT_EQ(tools::reveal::defaultOutputName(input), output);
}

struct RevealCommand {
  const char* commandLine;
  int status;
  const char* out;  // exact
  const char* err;  // for status 2 the line before the usage line; else how it starts
  const char* written;
};

const std::string kLongName = std::string(250, 'r') + ".png";
const std::string kLongNameCommand = "-o " + kLongName + " pic.png";
const std::string kLongNameOutput =
    kLongName +
    ": 640 x 480, scale 1, period 106, letters at period - 5; made from \"ABC\", seed 3\n";

TEST_F(Reveal, CommandLinesGiveTheirStatusMessageAndFile) {
  renderPicture(kVga, "ABC", 3, "pic.png");
  renderPicture(kHerc, "ABC", 3, "HERC.PNG");
  folder.write("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
  base::IndexedImage grey{640, 480, std::vector<std::uint8_t>(640 * 480), {{128, 128, 128}}};
  ASSERT_EQ(reasonOf(files::png::writePng((folder.path() / "grey.png").string(), grey)), "");
  const RevealCommand cases[] = {
      {"pic.png", 0,
       "pic-revealed.png: 640 x 480, scale 1, period 106, letters at period - 5; made from "
       "\"ABC\", seed 3\n",
       "", "pic-revealed.png"},
      {"HERC.PNG", 0,
       "HERC-revealed.png: 720 x 348, scale 1, period 119, letters at period - 5; made from "
       "\"ABC\", seed 3\n",
       "", "HERC-revealed.png"},
      {"-o out.png pic.png", 0,
       "out.png: 640 x 480, scale 1, period 106, letters at period - 5; made from \"ABC\", seed "
       "3\n",
       "", "out.png"},
      // A period given is taken, even a wrong one: nothing repeats at its depths.
      {"--period=100 --output=o.png pic.png", 0,
       "o.png: 640 x 480, scale 1, period 100, nothing hidden; made from \"ABC\", seed 3\n", "",
       "o.png"},
      {"", 2, "", "no PICTURE given", ""},
      {"pic.png HERC.PNG", 2, "", "only one PICTURE may be given", ""},
      {"--period 10 pic.png", 2, "", "--period takes a whole number from 11 to 4096, not '10'", ""},
      {"--period six pic.png", 2, "", "--period takes a whole number from 11 to 4096, not 'six'",
       ""},
      {"pic.png --period", 2, "", "--period needs a value", ""},
      {"--depth pic.png", 2, "", "unknown option '--depth'", ""},
      {"missing.png", 1, "", "zelvane-reveal: cannot read missing.png: ", ""},
      {"text.png", 1, "", "zelvane-reveal: cannot read text.png: ", ""},
      {"grey.png", 3, "", "zelvane-reveal: grey.png: nothing hidden: no strips repeat", ""},
      {"--period 640 pic.png", 1, "",
       "zelvane-reveal: pic.png: 640 pixels wide, too narrow for period 640", ""},
      {"-o none/r.png pic.png", 1, "",
       "zelvane-reveal: cannot write 'none/r.png': No such file or directory\n", ""},
      // As long as a name may be: its temporary beside it must still be a valid name.
      {kLongNameCommand.c_str(), 0, kLongNameOutput.c_str(), "", kLongName.c_str()},
  };
  const std::string usage = std::string(tools::reveal::kUsage) + "\n";
  for (const RevealCommand& c : cases) {
    SCOPED_TRACE(std::string("zelvane-reveal ") + c.commandLine);
    std::set<std::string> before;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      before.insert(entry.path().filename().string());
    const ToolRun run = runTool(kReveal, splitCommandLine(c.commandLine), folder.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    if (c.status == 2) {
      EXPECT_EQ(run.err, "zelvane-reveal: " + std::string(c.err) + "\n" + usage);
    } else {
      EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    }
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      after.insert(entry.path().filename().string());
    if (*c.written != '\0') before.insert(c.written);
    EXPECT_EQ(after, before);
    if (*c.written != '\0') fs::remove(folder.path() / c.written);
  }
}

TEST_F(Reveal, AnOutputThatIsThePictureReadIsRefusedAndThePictureKept) {
  renderPicture(kVga, "ABC", 3, "pic.png");
  const std::vector<std::uint8_t> picture = readBytes(folder.path() / "pic.png");
  fs::create_symlink("pic.png", folder.path() / "soft.png");
  fs::create_hard_link(folder.path() / "pic.png", folder.path() / "hard.png");
  for (const char* output : {"pic.png", "./pic.png", "soft.png", "hard.png"}) {
    SCOPED_TRACE(output);
    const ToolRun run = runTool(kReveal, {"-o", output, "pic.png"}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("zelvane-reveal: will not write '") + output +
                           "': it is the file being read\n");
    EXPECT_EQ(readBytes(folder.path() / "pic.png"), picture);
  }
  EXPECT_TRUE(fs::is_symlink(folder.path() / "soft.png"));
}

TEST_F(Reveal, ASymbolicLinkAsOutputIsWrittenThrough) {
  renderPicture(kVga, "ABC", 3, "pic.png");
  fs::create_directory(folder.path() / "shown");
  fs::create_symlink("shown/depths.png", folder.path() / "latest.png");
  folder.write("shown/depths.png", {'o', 'l', 'd'});
  const ToolRun run = runTool(kReveal, {"-o", "latest.png", "pic.png"}, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(folder.path() / "latest.png"));
  EXPECT_TRUE(readPngHeader(folder.path() / "shown/depths.png").valid);
}

// What zelvane-reveal may take on any file: past these the system ends it, and the test fails.
// Sanitizers reserve terabytes of address space, so there only the CPU time is held.
#if defined(__SANITIZE_ADDRESS__)
const RunLimits kAnyInput{0, 60};
#else
const RunLimits kAnyInput{256u << 20, 10};
#endif

// A picture of noise, the largest the reader takes: every pixel a change, no period.
void writeNoise(const fs::path& path, int width, int height) {
  base::IndexedImage noise;
  noise.width = width;
  noise.height = height;
  for (int i = 0; i < 256; ++i) noise.palette.push_back({std::uint8_t(i), std::uint8_t(i * 3), 9});
  noise.pixels.resize(std::size_t(width) * height);
  std::minstd_rand random(5);
  for (std::uint8_t& pixel : noise.pixels) pixel = std::uint8_t(random() >> 8);
  ASSERT_EQ(reasonOf(files::png::writePng(path.string(), noise)), "");
}

TEST_F(Reveal, AnyFileEndsInOneLineWithinItsLimitsAndLeavesTheOutputAlone) {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < 8; ++y) {
    rows.push_back(0);
    for (int x = 0; x < 64 * 3; ++x) rows.push_back(std::uint8_t(x * 7 + y));
  }
  folder.write("lying.png", CraftedPng().header(100000, 100000).pixels(rows).end().bytes());
  folder.write("claims.png", CraftedPng()
                                 .header(64, 8)
                                 .raw({0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'a', 'b'})
                                 .bytes());
  // Each text would inflate to 8 MB.
  std::vector<std::uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  const std::vector<std::uint8_t> zeros = deflated(std::vector<std::uint8_t>(8'000'000, 0));
  text.insert(text.end(), zeros.begin(), zeros.end());
  CraftedPng texts;
  texts.header(64, 8);
  for (int i = 0; i < 600; ++i) texts.chunk("zTXt", text);
  folder.write("texts.png", texts.pixels(rows).end().bytes());
  writeNoise(folder.path() / "noise.png", 640 * 8, 480 * 8);
  const std::string tooLarge = "100000 x 100000 pixels, larger than a picture may be (at most " +
                               std::to_string(16384) + " a side and " +
                               std::to_string(tools::reveal::kRevealLimits.maxPixels) + " in all)";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {{"lying.png"}, 1, "", "zelvane-reveal: cannot read lying.png: " + tooLarge + "\n"},
      {{"claims.png"},
       1,
       "",
       "zelvane-reveal: cannot read claims.png: a part of the file claims more bytes than the "
       "file has\n"},
      {{"texts.png"},
       3,
       "",
       "zelvane-reveal: texts.png: nothing hidden: no strips repeat, at any shift from 8 to 32 "
       "pixels, anywhere in this 64 x 8 picture; if a stereogram is only part of it, try a crop "
       "of just the stereogram, or give its strip period with --period P\n"},
      {{"noise.png"},
       3,
       "",
       "zelvane-reveal: noise.png: nothing hidden: no strips repeat, at any shift from 8 to 2560 "
       "pixels, anywhere in this 5120 x 3840 picture; if a stereogram is only part of it, try a "
       "crop of just the stereogram, or give its strip period with --period P\n"},
      {{"--period", "106", "noise.png"},
       0,
       "out.png: 5120 x 3840, scale 1, period 106, nothing hidden\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    folder.write("out.png", {'o', 'l', 'd'});
    std::vector<std::string> arguments = {"-o", "out.png"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = runTool(kReveal, arguments, folder.path(), kAnyInput);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    if (c.status != 0) {
      EXPECT_EQ(readBytes(folder.path() / "out.png"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    }
  }
}

}  // namespace
}  // namespace zelvane::tests
