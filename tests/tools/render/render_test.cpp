// zelvane-render as a user runs it: the real executable, its status, messages and files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <set>

#include "files/png/png_read.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"
#include "tools/render/render_options.h"

namespace zelvane::tests {
namespace {

namespace fs = std::filesystem;

const std::string kRender = ZELVANE_RENDER_EXE;
const std::string kGlyphFile = ZELVANE_GLYPH_FILE;

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

class RenderTool : public ::testing::Test {
 protected:
  // "GLYPHS" in a command line stands for the built glyph file.
  ToolRun render(const std::string& commandLine, const std::string& executable = kRender) {
    std::vector<std::string> arguments = splitCommandLine(commandLine);
    for (std::string& argument : arguments) {
      if (argument == "GLYPHS") argument = kGlyphFile;
      if (argument == "--glyphs=GLYPHS") argument = "--glyphs=" + kGlyphFile;
    }
    return runTool(executable, arguments, folder.path());
  }
  base::RgbImage picture(const std::string& name) {
    const base::RgbImage image = readPicture((folder.path() / name).string());
    return image;
  }

  TempFolder folder;
};

struct CommandCase {
  const char* commandLine;
  // "": an empty folder; "glyphs": zlvv1.dat in it; "driver": PC3270.BGI too; "unreadable
  // driver": a PC3270.BGI that cannot be read; "stereogram": a stereogram.png of three bytes;
  // "lone": a copy of the tool with no letters anywhere, neither here nor beside it nor in a share
  // folder above it; "pipe": a FIFO named both pipe and zlvv1.dat.
  const char* setUp;
  int status;
  const char* out;      // exact
  const char* err;      // exact; for status 2 the line before the usage line
  const char* written;  // the file the run leaves, or ""
};

const std::string kUsageLine = std::string(tools::render::kUsage) + "\n";
constexpr const char* kNoGlyphFile =
    "Cannot open data file: zlvv1.dat\nPlease make sure it is in the current directory\n";

const CommandCase kCommands[] = {
    // Each option, and the line that reports what was made.
    {"--glyphs GLYPHS --seed 4711 'H I'", "", 0,
     "stereogram.png: 640 x 480, letters \"H I\", seed 4711\n", "", "stereogram.png"},
    {"--glyphs=GLYPHS --seed=0 --output=p.png a", "", 0,
     "p.png: 640 x 480, letters \"A  \", seed 0\n", "", "p.png"},
    {"--seed 65535 --adapter herc --scale 3 --clean -o h.png zZ", "glyphs", 0,
     "h.png: 2160 x 1044, letters \"ZZ \", seed 65535\n", "", "h.png"},
    {"--glyphs GLYPHS --adapter cga --seed 12 -o c.png '   '", "", 0,
     "c.png: 640 x 200, letters \"   \", seed 12\n", "", "c.png"},
    {"--glyphs GLYPHS --seed 3 --scale 8 --adapter egamono -o m.png -- Km", "", 0,
     "m.png: 5120 x 2800, letters \"KM \", seed 3\n", "", "m.png"},
    {"--glyphs GLYPHS --cross-eyed --seed 5 -o x.png XYZ", "", 0,
     "x.png: 640 x 480, letters \"XYZ\", seed 5, cross-eyed\n", "", "x.png"},
    {"--glyphs GLYPHS --cross-eyed=yes A", "", 2, "", "unknown option '--cross-eyed=yes'", ""},
    {"--glyphs GLYPHS --dpi 300 --seed 5 -o d.png A", "", 0,
     "d.png: 640 x 480, letters \"A  \", seed 5\n", "", "d.png"},
    {"--dpi 0 A", "glyphs", 2, "", "--dpi takes a whole number from 1 to 100000, not '0'", ""},
    {"--dpi 72.5 A", "glyphs", 2, "", "--dpi takes a whole number from 1 to 100000, not '72.5'",
     ""},
    // Wrong command lines: status 2, the reason, the usage line, no file.
    {"", "glyphs", 2, "", "no LETTERS given", ""},
    {"--seed 1", "glyphs", 2, "", "no LETTERS given", ""},
    {"ABCD", "glyphs", 2, "", "LETTERS is one to three characters, not 4", ""},
    {"''", "glyphs", 2, "", "LETTERS is one to three characters, not 0", ""},
    {"A1", "glyphs", 2, "", "LETTERS may hold only letters A to Z (either case) and spaces", ""},
    {"'A-'", "glyphs", 2, "", "LETTERS may hold only letters A to Z (either case) and spaces", ""},
    {"A B", "glyphs", 2, "", "only one LETTERS argument may be given", ""},
    {"--colour A", "glyphs", 2, "", "unknown option '--colour'", ""},
    {"-x A", "glyphs", 2, "", "unknown option '-x'", ""},
    {"--adapter vga3 A", "glyphs", 2, "",
     "unknown adapter 'vga3' (vga, ega, ega64, egamono, cga, mcga, herc, pc3270, none)", ""},
    {"--adapter VGA A", "glyphs", 2, "",
     "unknown adapter 'VGA' (vga, ega, ega64, egamono, cga, mcga, herc, pc3270, none)", ""},
    {"A --adapter", "glyphs", 2, "", "--adapter needs a value", ""},
    {"A -o", "glyphs", 2, "", "-o needs a value", ""},
    {"--seed 65536 A", "glyphs", 2, "", "--seed takes a whole number from 0 to 65535, not '65536'",
     ""},
    {"--seed -1 A", "glyphs", 2, "", "--seed takes a whole number from 0 to 65535, not '-1'", ""},
    {"--seed 12x A", "glyphs", 2, "", "--seed takes a whole number from 0 to 65535, not '12x'", ""},
    {"--seed= A", "glyphs", 2, "", "--seed takes a whole number from 0 to 65535, not ''", ""},
    {"--scale 0 A", "glyphs", 2, "", "--scale takes a whole number from 1 to 8, not '0'", ""},
    {"--scale 9 A", "glyphs", 2, "", "--scale takes a whole number from 1 to 8, not '9'", ""},
    {"--scale two A", "glyphs", 2, "", "--scale takes a whole number from 1 to 8, not 'two'", ""},
    // What was typed is escaped once on its way to the terminal: a backslash as two, a line
    // break as \x0a.
    {"--seed 'a\\b' A", "glyphs", 2, "",
     "--seed takes a whole number from 0 to 65535, not 'a\\\\b'", ""},
    {"--seed '1\n2' A", "glyphs", 2, "",
     "--seed takes a whole number from 0 to 65535, not '1\\x0a2'", ""},
    {"--glyphs '' A", "glyphs", 2, "", "--glyphs needs a file name", ""},
    {"-o '' A", "glyphs", 2, "", "-o needs a file name", ""},
    // The program's own failures: its words as it leaves them on the screen, status 1.
    {"--seed 1 A", "lone", 1, "", kNoGlyphFile, ""},
    {"--seed 1 A", "", 0, "stereogram.png: 640 x 480, letters \"A  \", seed 1\n", "",
     "stereogram.png"},
    // The default name never replaces a picture already there; a name the user gave does.
    {"--glyphs GLYPHS --seed 1 A", "stereogram", 0,
     "stereogram-2.png: 640 x 480, letters \"A  \", seed 1\n", "", "stereogram-2.png"},
    {"--glyphs GLYPHS --seed 1 -o stereogram.png A", "stereogram", 0,
     "stereogram.png: 640 x 480, letters \"A  \", seed 1\n", "", "stereogram.png"},
    // A name that promises another format would be believed by a viewer.
    {"-o out.jpg A", "glyphs", 2, "",
     "'out.jpg' would be a PNG file under a .jpg name; name it out.png", ""},
    {"--output=shots/Out.TIFF A", "glyphs", 2, "",
     "'shots/Out.TIFF' would be a PNG file under a .TIFF name; name it shots/Out.png", ""},
    {"-o v1.2 --glyphs GLYPHS --seed 1 A", "", 0, "v1.2: 640 x 480, letters \"A  \", seed 1\n", "",
     "v1.2"},
    // Names from the user reach the terminal with their control bytes escaped.
    {"--glyphs '\x1b]0;owned\x07' --seed 1 A", "glyphs", 1, "",
     "zelvane-render: cannot read glyph file '\\x1b]0;owned\\x07': No such file or directory\n",
     ""},
    {"--glyphs GLYPHS --seed 1 -o '\x1b[2J.png' A", "", 0,
     "\\x1b[2J.png: 640 x 480, letters \"A  \", seed 1\n", "", "\x1b[2J.png"},
    // A glyph file the user names is named when it cannot be read; what is no regular file
    // cannot be read.
    {"--glyphs missing.dat --seed 1 A", "glyphs", 1, "",
     "zelvane-render: cannot read glyph file 'missing.dat': No such file or directory\n", ""},
    {"--glyphs . --seed 1 A", "glyphs", 1, "",
     "zelvane-render: cannot read glyph file '.': not a regular file\n", ""},
    {"--glyphs pipe --seed 1 A", "pipe", 1, "",
     "zelvane-render: cannot read glyph file 'pipe': not a regular file\n", ""},
    {"--seed 1 A", "pipe", 1, "", kNoGlyphFile, ""},
    // The picture is never written over the glyph file it was made from.
    {"--seed 1 -o zlvv1.dat A", "glyphs", 1, "",
     "zelvane-render: will not write 'zlvv1.dat': it is the file being read\n", ""},
    {"--glyphs zlvv1.dat --seed 1 -o ./zlvv1.dat A", "glyphs", 1, "",
     "zelvane-render: will not write './zlvv1.dat': it is the file being read\n", ""},
    {"--glyphs GLYPHS --adapter none A", "", 1, "",
     "Graphics Error: Graphics hardware not detected\nPress any key to halt:\n", ""},
    {"--glyphs GLYPHS --adapter pc3270 A", "", 1, "",
     "Graphics Error: Device driver file not found (PC3270.BGI)\nPress any key to halt:\n", ""},
    {"--adapter pc3270 '  z'", "driver", 1, "",
     "Graphics Error: Invalid device driver file (PC3270.BGI)\nPress any key to halt:\n", ""},
    // The screen wraps this one at column 80 on the blank before "error".
    {"--adapter pc3270 A", "unreadable driver", 1, "",
     "Graphics Error: Graphics I/O error\nPress any key to halt:\n", ""},
};

TEST_F(RenderTool, CommandLinesGiveTheirStatusMessageAndFile) {
  const HangGuard guard(60);
  const std::vector<std::uint8_t> glyphs = readBytes(kGlyphFile);
  ASSERT_EQ(glyphs.size(), 104052u);
  for (const CommandCase& c : kCommands) {
    SCOPED_TRACE(std::string("zelvane-render ") + c.commandLine);
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry);
    const std::string setUp = c.setUp;
    if (setUp == "glyphs" || setUp == "driver") folder.write("zlvv1.dat", glyphs);
    if (setUp == "driver") folder.write("PC3270.BGI", {'p', 'k'});
    // A folder opens but cannot be read as a file.
    if (setUp == "unreadable driver") fs::create_directory(folder.path() / "PC3270.BGI");
    std::string executable = kRender;
    if (setUp == "lone") {
      fs::create_directory(folder.path() / "lone");
      executable = (folder.path() / "lone" / "zelvane-render").string();
      fs::copy_file(kRender, executable);
    }
    if (setUp == "pipe") {
      ASSERT_EQ(::mkfifo("pipe", 0600), 0);
      fs::create_symlink("pipe", "zlvv1.dat");
    }
    if (setUp == "stereogram") folder.write("stereogram.png", {'o', 'l', 'd'});
    const std::set<std::string> before = filesIn(folder.path());

    const ToolRun run = render(c.commandLine, executable);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    if (c.status == 2) {
      EXPECT_EQ(run.err, "zelvane-render: " + std::string(c.err) + "\n" + kUsageLine);
    } else {
      EXPECT_EQ(run.err, c.err);
    }
    std::set<std::string> expected = before;
    if (*c.written != '\0') expected.insert(c.written);
    EXPECT_EQ(filesIn(folder.path()), expected);
    if (setUp == "glyphs") {
      EXPECT_EQ(readBytes(folder.path() / "zlvv1.dat"), glyphs);
    }
    if (setUp == "stereogram" && std::string(c.written) != "stereogram.png") {
      EXPECT_TRUE(readText(folder.path() / "stereogram.png") == "old") << "stereogram.png replaced";
    }
  }
}

// Every PNG records the 4:3 shape the monitor gave the mode, and the density asked to print at:
// read back through libpng, which knows nothing of our writer.
TEST_F(RenderTool, EveryPictureCarriesItsMonitorShapeAndItsNotes) {
  struct Shape {
    const char* adapter;
    int width, height;
    std::uint32_t ratioX, ratioY;  // without --dpi, the unit unknown
    std::uint32_t at300X, at300Y;  // --dpi 300, pixels a metre
  };
  const Shape shapes[] = {
      {"vga", 640, 480, 1, 1, 11811, 11811},   {"mcga", 640, 480, 1, 1, 11811, 11811},
      {"ega", 640, 350, 48, 35, 11811, 8612},  {"egamono", 640, 350, 48, 35, 11811, 8612},
      {"ega64", 640, 200, 12, 5, 11811, 4921}, {"cga", 640, 200, 12, 5, 11811, 4921},
      {"herc", 720, 348, 45, 29, 11811, 7612},
  };
  for (const Shape& c : shapes) {
    for (const int scale : {1, 3}) {
      for (const bool dpi : {false, true}) {
        SCOPED_TRACE(std::string(c.adapter) + " scale " + std::to_string(scale) +
                     (dpi ? " at 300 dpi" : ""));
        std::string line = "--glyphs GLYPHS --seed 7 --adapter " + std::string(c.adapter) +
                           " --scale " + std::to_string(scale) + " -o p.png 'Q Z'";
        if (dpi) line += " --dpi 300";
        if (!dpi && scale == 3) line += " --cross-eyed";
        ASSERT_EQ(render(line).status, 0);
        const std::string path = (folder.path() / "p.png").string();
        EXPECT_EQ(runTool(ZELVANE_PNGCHECK, {"-q", "p.png"}, folder.path()).status, 0);
        const files::png::PngInfo info = readPictureInfo(path);
        EXPECT_EQ(info.pixelsPerUnitX, dpi ? c.at300X : c.ratioX);
        EXPECT_EQ(info.pixelsPerUnitY, dpi ? c.at300Y : c.ratioY);
        EXPECT_EQ(info.unitIsMetre, dpi);
        // Shown or printed, the picture is 4:3 to the rounding of a density.
        const double shownW = double(c.width * scale) / info.pixelsPerUnitX;
        const double shownH = double(c.height * scale) / info.pixelsPerUnitY;
        EXPECT_NEAR(shownW / shownH, 4.0 / 3.0, 1e-4);
        const std::vector<base::PngText> notes = {
            {"Zelvane:seed", "7"},
            {"Zelvane:letters", "Q Z"},
            {"Zelvane:adapter", c.adapter},
            {"Zelvane:scale", std::to_string(scale)},
            {"Zelvane:depth", !dpi && scale == 3 ? "period + 5" : "period - 5"}};
        ASSERT_EQ(info.texts.size(), notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
          EXPECT_EQ(info.texts[i].keyword, notes[i].keyword);
          EXPECT_EQ(info.texts[i].text, notes[i].text);
        }
      }
    }
  }
}

TEST_F(RenderTool, HelpShowsTheUsageAndSucceeds) {
  const ToolRun run = render("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with(kUsageLine)) << run.out;
  EXPECT_NE(run.out.find("--clean"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST_F(RenderTool, ALetterFileInTheFolderWinsOverTheOneThatCameWithIt) {
  folder.write("zlvv1.dat", {});  // no letters at all
  ASSERT_EQ(render("--seed 9 -o here.png A").status, 0);
  fs::remove(folder.path() / "zlvv1.dat");
  ASSERT_EQ(render("--seed 9 -o bundled.png A").status, 0);
  ASSERT_EQ(render("--glyphs GLYPHS --seed 9 -o built.png A").status, 0);
  const auto bundled = readBytes(folder.path() / "bundled.png");
  EXPECT_EQ(bundled, readBytes(folder.path() / "built.png"));
  EXPECT_NE(bundled, readBytes(folder.path() / "here.png"));
}

TEST_F(RenderTool, TheSeedFixesThePictureByteForByte) {
  ASSERT_EQ(render("--glyphs GLYPHS --seed 4711 -o a.png HIX").status, 0);
  ASSERT_EQ(render("--glyphs GLYPHS --seed 4711 -o b.png hix").status, 0);
  ASSERT_EQ(render("--glyphs GLYPHS --seed 4712 -o c.png HIX").status, 0);
  const auto a = readBytes(folder.path() / "a.png");
  EXPECT_GT(a.size(), 1000u);
  EXPECT_EQ(a, readBytes(folder.path() / "b.png"));
  EXPECT_NE(a, readBytes(folder.path() / "c.png"));
}

TEST_F(RenderTool, WithoutASeedTheClockSeedsAndTheReportedSeedRemakesThePicture) {
  const auto before = std::uint16_t(std::time(nullptr));
  const ToolRun run = render("--glyphs GLYPHS -o clock.png OK");
  const auto after = std::uint16_t(std::time(nullptr));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string reported = "clock.png: 640 x 480, letters \"OK \", seed ";
  ASSERT_TRUE(run.out.starts_with(reported) && run.out.ends_with("\n")) << run.out;
  const std::string seedText =
      run.out.substr(reported.size(), run.out.size() - reported.size() - 1);
  ASSERT_FALSE(seedText.empty());
  ASSERT_EQ(seedText.find_first_not_of("0123456789"), std::string::npos) << seedText;
  const int seed = std::stoi(seedText);
  EXPECT_TRUE(seed == before || seed == after) << seed << " " << before << " " << after;

  ASSERT_EQ(render("--glyphs GLYPHS -o again.png OK --seed " + std::to_string(seed)).status, 0);
  EXPECT_EQ(readBytes(folder.path() / "clock.png"), readBytes(folder.path() / "again.png"));
}

struct AdapterCase {
  const char* name;
  pc::Adapter adapter;
  int width, height;
  std::size_t paletteEntries;
};

const AdapterCase kAdapters[] = {
    {"vga", pc::Adapter::VGA, 640, 480, 16},      {"ega", pc::Adapter::EGA, 640, 350, 16},
    {"ega64", pc::Adapter::EGA64, 640, 200, 16},  {"egamono", pc::Adapter::EGAMono, 640, 350, 4},
    {"cga", pc::Adapter::CGA, 640, 200, 2},       {"mcga", pc::Adapter::MCGA, 640, 480, 2},
    {"herc", pc::Adapter::Hercules, 720, 348, 2},
};

TEST_F(RenderTool, EachAdapterGivesItsSizeAndPaletteAndScaleEnlargesWhole) {
  for (const AdapterCase& c : kAdapters) {
    SCOPED_TRACE(c.name);
    const std::string common = std::string("--glyphs GLYPHS --seed 77 --adapter ") + c.name;
    ASSERT_EQ(render(common + " -o one.png AMZ").status, 0);
    ASSERT_EQ(render(common + " --scale 2 -o two.png AMZ").status, 0);

    const PngHeader header = readPngHeader(folder.path() / "one.png");
    ASSERT_TRUE(header.valid);
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.colourType, 3);  // indexed
    // The picture shows black and the mode's last colour: the PNG holds just those two.
    const auto palette = pc::modePalette(c.adapter);
    ASSERT_EQ(palette.size(), c.paletteEntries);
    EXPECT_EQ(header.bitDepth, 1);
    EXPECT_EQ(header.palette, (std::vector<base::Rgb>{palette[0], palette.back()}));

    const PngHeader doubled = readPngHeader(folder.path() / "two.png");
    EXPECT_EQ(doubled.width, 2 * c.width);
    EXPECT_EQ(doubled.height, 2 * c.height);
    EXPECT_EQ(doubled.palette, header.palette);
    const base::RgbImage one = picture("one.png");
    const base::RgbImage two = picture("two.png");
    ASSERT_EQ(two.pixels.size(), 4 * one.pixels.size());
    int wrong = 0;
    for (int y = 0; y < two.height; ++y)
      for (int x = 0; x < two.width; ++x)
        wrong += two.pixels[std::size_t(y) * two.width + x] !=
                 one.pixels[std::size_t(y / 2) * one.width + x / 2];
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(RenderTool, CleanLeavesExactlyTheStatusBandBlack) {
  for (const char* adapter : {"vga", "herc", "cga"}) {
    SCOPED_TRACE(adapter);
    const std::string common = std::string("--glyphs GLYPHS --seed 500 --adapter ") + adapter;
    ASSERT_EQ(render(common + " -o prompt.png BOX").status, 0);
    ASSERT_EQ(render(common + " --clean -o clean.png BOX").status, 0);
    const base::RgbImage prompt = picture("prompt.png");
    const base::RgbImage clean = picture("clean.png");
    ASSERT_EQ(clean.pixels.size(), prompt.pixels.size());
    const int bandTop = prompt.height - 14;
    int promptLit = 0, cleanLit = 0, otherwiseDifferent = 0;
    for (int y = 0; y < prompt.height; ++y)
      for (int x = 0; x < prompt.width; ++x) {
        const std::size_t i = std::size_t(y) * prompt.width + x;
        if (y >= bandTop) {
          promptLit += prompt.pixels[i] != 0;
          cleanLit += clean.pixels[i] != 0;
        } else {
          otherwiseDifferent += prompt.pixels[i] != clean.pixels[i];
        }
      }
    EXPECT_GT(promptLit, 100);  // the prompt is there without --clean
    EXPECT_EQ(cleanLit, 0);
    EXPECT_EQ(otherwiseDifferent, 0);
  }
}

TEST_F(RenderTool, AFailedWriteLeavesNoFileAndNoTemporary) {
  fs::create_directory(folder.path() / "taken.png");  // a folder where the picture would go
  struct Case {
    const char* output;
    const char* reason;
  };
  for (const Case& c : {Case{"missing/p.png", "No such file or directory"},
                        Case{"taken.png", "it is a folder, not a regular file"}}) {
    SCOPED_TRACE(c.output);
    const std::set<std::string> before = filesIn(folder.path());
    const ToolRun run = render(std::string("--glyphs GLYPHS --seed 1 A -o ") + c.output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("zelvane-render: cannot ")) << run.err;
    EXPECT_NE(run.err.find(c.output), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(filesIn(folder.path()), before);
  }
}

// A full disk: the write fails once the temporary holds its first bytes, and the picture that
// was there stays whole, with nothing left beside it.
TEST_F(RenderTool, AWriteThatFailsPartWayLeavesTheOldFileAndNoTemporary) {
  folder.write("p.png", {'o', 'l', 'd'});
  RunLimits fullDisk;
  fullDisk.fileSizeBytes = 4096;
  const ToolRun run = runTool(kRender, {"--glyphs", kGlyphFile, "--seed", "1", "-o", "p.png", "A"},
                              folder.path(), fullDisk);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zelvane-render: cannot write 'p.png': File too large\n");
  EXPECT_EQ(filesIn(folder.path()), std::set<std::string>{"p.png"});
  EXPECT_EQ(readText(folder.path() / "p.png"), "old");
}

// What a tool prints on standard output is part of its work: when it cannot be written, the
// run failed, and says so.
TEST_F(RenderTool, EveryToolFailsWhenItsOutputCannotBeWritten) {
  ASSERT_EQ(
      runTool(kRender, {"--glyphs", kGlyphFile, "--seed", "1", "-o", "p.png", "A"}, folder.path())
          .status,
      0);
  const struct {
    const char* tool;
    std::string executable;
    std::vector<std::string> arguments;
  } cases[] = {
      {"zelvane-render", kRender, {"--glyphs", kGlyphFile, "--seed", "1", "-o", "q.png", "A"}},
      {"zelvane-render", kRender, {"--help"}},
      {"zelvane-reveal", ZELVANE_REVEAL_EXE, {"p.png"}},
      {"zelvane-reveal", ZELVANE_REVEAL_EXE, {"--version"}},
      {"zelvane-make", ZELVANE_MAKE_EXE, {"--text", "A", "--size", "1600x200", "-o", "m.png"}},
  };
  RunLimits fullDisk;
  fullDisk.standardOutput = "/dev/full";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ToolRun run = runTool(c.executable, c.arguments, folder.path(), fullDisk);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string(c.tool) + ": cannot write to standard output: No space left on device\n");
  }
}

// Out of memory is a message and status 1, as any failure, not an abort. Sanitizers reserve
// terabytes of address space, so no limit can be set there.
TEST_F(RenderTool, OutOfMemoryEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no address space limit under the sanitizers";
#endif
  ASSERT_EQ(runTool(kRender,
                    {"--glyphs", kGlyphFile, "--seed", "1", "--scale", "8", "-o", "big.png", "A"},
                    folder.path())
                .status,
            0);
  RunLimits small;
  small.addressSpaceBytes = 64u << 20;
  const ToolRun run = runTool(ZELVANE_REVEAL_EXE, {"big.png"}, folder.path(), small);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zelvane-reveal: out of memory\n");
  EXPECT_EQ(filesIn(folder.path()), std::set<std::string>{"big.png"});
}

// The program itself, run in-process on the headless front end as a user would drive it.
class ProgramPicture : public Machine {
 protected:
  TempFolder folder;
};

TEST_F(ProgramPicture, RenderDrawsExactlyWhatTheProgramShows) {
  folder.write("zlvv1.dat", readBytes(kGlyphFile));
  struct Case {
    const char* adapter;
    Adapter model;
    const char* letters;
    std::uint16_t seed;
  };
  const Case cases[] = {
      {"vga", Adapter::VGA, "HIX", 4711}, {"herc", Adapter::Hercules, "wm", 99},
      {"cga", Adapter::CGA, "QRS", 5},    {"egamono", Adapter::EGAMono, "A Z", 65535},
      {"ega", Adapter::EGA, " B", 0},     {"ega64", Adapter::EGA64, "JKL", 31337},
      {"mcga", Adapter::MCGA, "y", 2024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    // Fewer than three letters: the user types the space bar for the rest.
    std::string slots = c.letters;
    slots.resize(3, ' ');
    const std::vector<std::uint8_t> program = pictureAtPrompt(c.model, slots, c.seed);
    ASSERT_FALSE(program.empty());
    const ToolRun run = runTool(
        kRender,
        {"--adapter", c.adapter, "--seed", std::to_string(c.seed), "-o", "tool.png", c.letters},
        folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const base::RgbImage tool = readPicture((folder.path() / "tool.png").string());
    ASSERT_EQ(tool.pixels.size(), program.size());
    const auto palette = pc::modePalette(c.model);
    for (std::size_t i = 0; i < program.size(); ++i) {
      const base::Rgb rgb = palette[program[i]];
      const std::uint32_t expected = std::uint32_t(rgb.r) << 16 | rgb.g << 8 | rgb.b;
      ASSERT_EQ(tool.pixels[i], expected)
          << "first difference at (" << i % tool.width << ", " << i / tool.width << ")";
    }
  }
}

}  // namespace
}  // namespace zelvane::tests
