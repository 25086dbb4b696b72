// zelvane-make as a user runs it: the real executable, its status, messages and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "files/png/png_read.h"
#include "files/png/png_write.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::tests {
namespace {

namespace fs = std::filesystem;

const std::string kMake = ZELVANE_MAKE_EXE;

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A folder with a small depth map (a near box on far ground), and what is not a picture.
class MakeTool : public ::testing::Test {
 protected:
  void SetUp() override {
    base::IndexedImage depth;
    depth.width = 320;
    depth.height = 160;
    depth.palette = {{0, 0, 0}, {255, 255, 255}};
    for (int y = 0; y < depth.height; ++y)
      for (int x = 0; x < depth.width; ++x)
        depth.pixels.push_back(x > 120 && x < 220 && y > 40 && y < 120 ? 1 : 0);
    ASSERT_TRUE(files::png::writePng((folder.path() / "depth.png").string(), depth));
    const std::vector<std::uint8_t> whole = readBytes(folder.path() / "depth.png");
    // Its header and the start of its pixels: the file ends in the middle of a row.
    folder.write("cut.png", {whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)});
    folder.write("notes.txt", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    folder.write("huge.png", CraftedPng().header(20000, 10, 0).pixels({0}).end().bytes());
    // Whole chunks, but pixels for only the first 100 of its 400 rows: it fails once the
    // picture is well under way.
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 100; ++y) {
      rows.push_back(0);
      rows.insert(rows.end(), 300, std::uint8_t(y));
    }
    folder.write("short.png", CraftedPng().header(300, 400, 0).pixels(rows).end().bytes());
  }
  ToolRun run(const std::string& line) {
    return runTool(kMake, splitCommandLine(line), folder.path());
  }

  TempFolder folder;
};

// A command line it cannot take: status 2, the reason and the usage, nothing written.
TEST_F(MakeTool, AWrongCommandLineIsStatusTwoAndWritesNothing) {
  const char* const kLines[] = {
      "",
      "--text A",
      "--depth depth.png --text A -o out.png",
      "--text A --dots pink -o out.png",
      "--text A --size 12 -o out.png",
      "--text A --seed -1 -o out.png",
      "--text A --eyes 0 -o out.png",
      "--text A --depth-of-field 1.5 -o out.png",
      "--depth depth.png --frame-ms 0 -o out.png",
      "--text A --threads 0 -o out.png",
      "--text A --oversample 0 -o out.png",
      "--text A --oversample 17 -o out.png",
      "--depth depth.png --text-size 40 -o out.png",
      "--text A --text-size 0 -o out.png",
      "--text A --bogus -o out.png",
      "--depth depth.png --font DejaVuSans.ttf -o out.png",
      "--text A --far-white -o out.png",
      "--text A --dots grey --texture depth.png -o out.png",
      "depth.png -o out.png",
      // A name promising another format: the file would be a PNG all the same.
      "--text A -o out.jpg",
      "--model m.obj --text A -o out.png",
      "--model m.obj --depth depth.png -o out.png",
      "--text A --turn 8 -o out.png",
      "--depth depth.png --view 10,10 -o out.png",
      "--model m.obj --view 30 -o out.png",
      "--model m.obj --turn 1 -o out.png",
      "--model m.obj --perspective 171 -o out.png",
      "--model m.obj --far-white -o out.png",
      "--model m.obj --save-depth out.png -o out.png",
  };
  const std::set<std::string> before = filesIn(folder.path());
  for (const char* line : kLines) {
    SCOPED_TRACE(line);
    const ToolRun result = run(line);
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> lines = linesOf(result.err);
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_EQ(lines[0].rfind("zelvane-make: ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("usage: zelvane-make", 0), 0u);
    EXPECT_EQ(filesIn(folder.path()), before);
  }
}

// Input it cannot use: status 1, one line that says why, and the file to write left as it
// was, whether the trouble shows before the picture starts or halfway down it.
TEST_F(MakeTool, BadInputIsOneLineAndStatusOneAndLeavesTheOutputAlone) {
  struct Case {
    const char* line;
    const char* says;
  };
  const Case kCases[] = {
      {"--depth notes.txt -o out.png", "notes.txt: not a PNG file"},
      {"--depth missing.png -o out.png", "missing.png: No such file"},
      {"--depth huge.png -o out.png", "20000 x 10"},
      {"--depth cut.png -o out.png", "cut.png: "},
      {"--depth short.png -o out.png", "short.png: "},
      {"--depth depth.png --depth short.png -o out.png", "short.png: "},
      {"--depth depth.png --depth notes.txt -o out.png", "notes.txt"},
      {"--text '' -o out.png", "the text is empty"},
      {"--text '  ' -o out.png", "nothing to show"},
      {"--text 'A\xf4\x8f\xbf\xbd' -o out.png", "no installed font has the character U+10FFFD"},
      {"--text A --font notes.txt -o out.png", "'notes.txt' is not a font file"},
      {"--text A --font missing.ttf -o out.png", "missing.ttf"},
      {"--depth depth.png --texture notes.txt -o out.png", "notes.txt"},
      {"--depth depth.png --size 100x50 -o out.png", "wider"},
      {"--depth depth.png --eyes 1 --dpi 1 -o out.png", "under two pixels"},
      {"--depth depth.png -o depth.png", "it is the file being read"},
  };
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  folder.write("out.png", old);
  const std::vector<std::uint8_t> depth = readBytes(folder.path() / "depth.png");
  const std::set<std::string> before = filesIn(folder.path());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const ToolRun result = run(c.line);
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> lines = linesOf(result.err);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_EQ(lines[0].rfind("zelvane-make: ", 0), 0u);
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readBytes(folder.path() / "out.png"), old);
    EXPECT_EQ(readBytes(folder.path() / "depth.png"), depth);
    EXPECT_EQ(filesIn(folder.path()), before);
  }
}

// Each kind of bad value has one rule and one status, however far past the rule it is, and a
// name the file system would refuse is refused before any work.
TEST_F(MakeTool, EachKindOfBadValueIsRefusedOneWayBeforeAnyWork) {
  const std::string kSize =
      "--size takes WIDTHxHEIGHT in pixels, 1 to 16384 a side (1920x1080 say), not '";
  const std::string kSeed = "--seed takes a whole number from 0 to 4294967295, not '";
  const std::string longName(256, 'n');
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"--text A --size 16385x100 -o out.png", kSize + "16385x100'"},
      {"--text A --size 1000001x1 -o out.png", kSize + "1000001x1'"},
      {"--text A --size 1000000x1000000 -o out.png", kSize + "1000000x1000000'"},
      {"--text A --size 99999999999999999999x1 -o out.png", kSize + "99999999999999999999x1'"},
      {"--text A --seed 4294967296 -o out.png", kSeed + "4294967296'"},
      {"--text A --seed -1 -o out.png", kSeed + "-1'"},
      {"--text 'a\tb' -o out.png",
       "--text holds a control character, \\x09, that cannot be drawn; a backslash and n start a "
       "new line"},
      {"--text '\x1b[2J' -o out.png",
       "--text holds a control character, \\x1b, that cannot be drawn; a backslash and n start a "
       "new line"},
      {"--text '\xc2\x85' -o out.png",
       "--text holds a control character, \\xc2\\x85, that cannot be drawn; a backslash and n "
       "start a new line"},
      {"--text '\xff' -o out.png", "--text is not UTF-8"},
      {"--text A -o " + longName + ".png",
       "cannot write '" + longName + ".png': File name too long"},
  };
  const std::set<std::string> before = filesIn(folder.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ToolRun result = run(c.line);
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> lines = linesOf(result.err);
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_EQ(lines[0], "zelvane-make: " + c.error);
    EXPECT_EQ(filesIn(folder.path()), before);
  }
}

// Under nohup (SIGHUP ignored) and as a background job that ignores SIGINT, those
// signals, sent all the while it runs, change nothing: the picture is written whole, status 0.
TEST_F(MakeTool, IgnoredSignalsStayIgnoredWhileItWrites) {
  const std::string script =
      "trap '' HUP INT; \"$0\" --text Hi --size 3000x2000 --seed 3 -o out.png & job=$!; "
      "while kill -HUP $job 2>/dev/null && kill -INT $job 2>/dev/null; do sleep 0.005; done; "
      "wait $job";
  std::set<std::string> after = filesIn(folder.path());
  after.insert("out.png");
  const ToolRun result = runTool("/bin/sh", {"-c", script, kMake}, folder.path());
  EXPECT_EQ(result.status, 0) << result.err;
  const auto picture = files::png::readPng((folder.path() / "out.png").string());
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, 3000);
  EXPECT_EQ(picture->height, 2000);
  EXPECT_EQ(filesIn(folder.path()), after);
}

std::string noteOf(const fs::path& picture, const std::string& keyword) {
  const base::Result<files::png::PngInfo> info = files::png::readPngInfo(picture.string());
  EXPECT_TRUE(info) << info.error();
  if (!info) return "";
  for (const base::PngText& text : info->texts)
    if (text.keyword == keyword) return text.text;
  return "";
}

// Without a seed it picks one and says which; the picture's note of its options, given back
// to the command, makes the very same file.
TEST_F(MakeTool, ThePrintedSeedAndThePicturesNoteMakeItAgain) {
  const ToolRun first = run("--text 'Hi,\\nthere 42!' --size 400x240 --dots colour -o first.png");
  ASSERT_EQ(first.status, 0) << first.err;
  unsigned seed = 0;
  ASSERT_EQ(std::sscanf(first.out.c_str(), "first.png: 400 x 240, seed %u (give --seed", &seed), 1)
      << first.out;
  EXPECT_EQ(noteOf(folder.path() / "first.png", "Zelvane:seed"), std::to_string(seed));
  const ToolRun check = runTool(ZELVANE_PNGCHECK, {"first.png"}, folder.path());
  EXPECT_EQ(check.status, 0) << check.out;
  const PngHeader header = readPngHeader(folder.path() / "first.png");
  EXPECT_EQ(header.colourType, 3);
  EXPECT_EQ(header.bitDepth, 8);

  const std::string note = noteOf(folder.path() / "first.png", "Zelvane:make");
  EXPECT_NE(note.find("--seed " + std::to_string(seed)), std::string::npos) << note;
  std::vector<std::string> again = splitCommandLine(note);
  again.insert(again.end(), {"-o", "again.png"});
  const ToolRun second = runTool(kMake, again, folder.path());
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "again.png: 400 x 240, seed " + std::to_string(seed) + "\n");
  EXPECT_EQ(readBytes(folder.path() / "again.png"), readBytes(folder.path() / "first.png"));
}

// The note is Latin-1: a file name's other characters and its bytes that are not UTF-8 are
// written as escapes, each byte of the name accounted for.
TEST_F(MakeTool, TheNoteEscapesWhatLatin1CannotHold) {
  fs::copy_file(folder.path() / "depth.png", folder.path() / "caf\xe9.png");
  fs::copy_file(folder.path() / "depth.png", folder.path() / "\xe2\x82\xac \xc3\xa9.png");
  const ToolRun made = runTool(kMake,
                               {"--depth", "caf\xe9.png", "--depth", "\xe2\x82\xac \xc3\xa9.png",
                                "--seed", "1", "-o", "out.png"},
                               folder.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string note = noteOf(folder.path() / "out.png", "Zelvane:make");
  EXPECT_NE(note.find("--depth 'caf\\xE9.png' --depth '\\u20AC \xe9.png'"), std::string::npos)
      << note;
}

// The dots choose their palette, written four bits a pixel at the least (where the dots'
// repeats fall on whole bytes); a depth map's size is the picture's unless told; dpi gives
// the pixels' density.
TEST_F(MakeTool, WritesThePalettesDepthAndTheDensity) {
  struct Case {
    const char* line;
    int width, height, bitDepth;
  };
  const Case kCases[] = {
      {"--depth depth.png --seed 1 -o out.png", 320, 160, 4},
      // The near plane on the picture itself.
      {"--depth depth.png --seed 1 --depth-of-field 1 -o out.png", 320, 160, 4},
      {"--depth depth.png --seed 1 --dots grey --size 640x320 -o out.png", 640, 320, 8},
      {"--depth depth.png --seed 1 --dpi 300 --eyes 20 --cross-eyed -o out.png", 320, 160, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const ToolRun result = run(c.line);
    ASSERT_EQ(result.status, 0) << result.err;
    const PngHeader header = readPngHeader(folder.path() / "out.png");
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.bitDepth, c.bitDepth);
  }
  const base::Result<files::png::PngInfo> info =
      files::png::readPngInfo((folder.path() / "out.png").string());
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->pixelsPerUnitX, 11811u);  // 300 an inch
  EXPECT_EQ(info->pixelsPerUnitY, 11811u);
  EXPECT_TRUE(info->unitIsMetre);
}

// A picture that can be made but is hard to see is made all the same, with a line that says
// why it is hard; one that is easy to see comes with no word.
TEST_F(MakeTool, WarnsOfWhatIsHardToSeeAndMakesItAnyway) {
  struct Case {
    const char* line;
    const char* says;  // nullptr: nothing
  };
  const Case kCases[] = {
      {"--depth depth.png --size 640x160 --seed 1 -o out.png", nullptr},
      {"--depth depth.png --seed 1 -o out.png", "2.7 far separations wide, under 4"},
      {"--depth depth.png --size 640x160 --depth-of-field 0.95 --seed 1 -o out.png",
       "under half the far plane's"},
      {"--depth depth.png --size 640x160 --texture depth.png -o out.png",
       "the texture is shrunk to 0.38 of its size"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    fs::remove(folder.path() / "out.png");
    const ToolRun result = run(c.line);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(fs::exists(folder.path() / "out.png"));
    if (c.says == nullptr) {
      EXPECT_EQ(result.err, "");
    } else {
      const std::vector<std::string> lines = linesOf(result.err);
      ASSERT_EQ(lines.size(), 1u) << result.err;
      EXPECT_EQ(lines[0].rfind("zelvane-make: warning: ", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
  }
}

}  // namespace
}  // namespace zelvane::tests
