/*
 * Checks the maker of A to Z letter bitmaps both through its library functions and by running the
 * built command as a child process. Glyph bytes from either side go through the same helpers:
 * single bits are read, gathered into a bounding box for each letter, and compared with the box
 * constants. Command runs return the exit status and both output streams. Tests that write files
 * do so in a temporary directory of their own, whose listing shows anything left behind. Further
 * helpers find tables inside a font file, so that tests can spoil or rescale a copy.
 */
#include "tools/glyphs/glyph_maker.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/installed.h"

namespace {

namespace fs = std::filesystem;
using zelvane::kGlyphRecordBytes;
using zelvane::kGlyphRowBytes;
using zelvane::kGlyphRows;
using zelvane::tools::kBoxHeight;
using zelvane::tools::kBoxLeft;
using zelvane::tools::kBoxWidth;
using zelvane::tools::kGlyphFileBytes;

using Bytes = std::vector<std::uint8_t>;

// Ends in a slash because file names are appended directly; the result is also compared as text
// with kDefaultFontPath.
const std::string kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Letters are consecutive records, rows run from the top, and the highest bit of a byte is its
// leftmost pixel: x = 10 is byte 1 of the row, shifted right by 5. Nothing is range-checked, so
// the file must hold the whole record.
bool pixel(const Bytes& file, int letter, int x, int y) {
  const std::uint8_t byte = file[letter * kGlyphRecordBytes + kGlyphRowBytes * y + x / 8];
  return (byte >> (7 - x % 8)) & 1;
}

// Bounds are inclusive, so a single pixel has width 1. The starting values lie outside the glyph
// so that the first pixel replaces all four; until then width() is -1000, so ask any() first.
struct Ink {
  int left = 1000, right = -1, top = 1000, bottom = -1;
  bool any() const { return right >= 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Scans the full width of the record and not just the box, so ink outside the box widens the
// bounds and fails the margin checks.
Ink inkOf(const Bytes& file, int letter) {
  Ink ink;
  for (int y = 0; y < kGlyphRows; ++y) {
    for (int x = 0; x < kGlyphRowBytes * 8; ++x) {
      if (!pixel(file, letter, x, y)) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// The count drops to zero at each blank pixel: a row of 0110111 gives 3.
int longestRun(const Bytes& file, int letter, int y) {
  int best = 0;
  for (int x = 0, run = 0; x < kGlyphRowBytes * 8; ++x) {
    run = pixel(file, letter, x, y) ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

int index(char letter) {
  return letter - 'A';
}

// A file that cannot be opened reads as empty, so callers that need content must check the size or
// compare the bytes.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the next line runs. Existing content is replaced.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Names only and one level deep, but of every kind of entry: directories, pipes and links count as
// well as files.
std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "glyphs-XXXXXX";
    // mkdtemp writes the unique suffix over the X characters in place, so it needs a writable
    // buffer, and pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct ToolRun {
  // Stays -1 unless the tool exits by itself; no expected status is negative, so a killed run
  // cannot pass for a planned failure.
  int status = -1;
  std::string out;
  std::string err;
};

// Reads until every write end of the pipe is closed, then closes the read end. The caller must
// have closed its own copy of the write end, or this would wait forever.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(fd);
  return text;
}

// What the tool may use on any font: a run past these is ended by the system, and fails.
// Sanitizers reserve terabytes of address space, so there only the CPU time is held.
struct Limits {
  // The defaults set no limit, so only tests that pass limits of their own hold the tool to them.
  rlim_t addressSpaceBytes = RLIM_INFINITY;
  rlim_t cpuSeconds = RLIM_INFINITY;
};
#if defined(__SANITIZE_ADDRESS__)
constexpr Limits kAnyFontLimits{RLIM_INFINITY, 60};
#else
// 512 shifted left by 20 is 536870912 bytes, or 512 MiB of address space, along with 5 seconds of
// CPU time.
constexpr Limits kAnyFontLimits{512u << 20, 5};
#endif

ToolRun runTool(const std::vector<std::string>& args, Limits limits = {}) {
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Soft and hard limits are equal, so the tool cannot raise them again. They are set after the
    // fork and survive the exec, which binds the tool and leaves the test process free.
    const rlimit space{limits.addressSpaceBytes, limits.addressSpaceBytes};
    const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds};
    ::setrlimit(RLIMIT_AS, &space);
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // The array only borrows the characters of args, which stay valid in the child until the exec.
    // The null pointer added last is how execv finds the end.
    std::vector<char*> argv{const_cast<char*>(ZELVANE_GLYPHS_EXE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ToolRun run;
  // The parent's write ends were closed just above, so end of file comes once the child has ended
  // or closed its own.
  run.out = drain(outPipe[0]);
  run.err = drain(errPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A failed exec shows as 127, and an end by signal, as when the CPU limit is hit, as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// ---- the glyphs themselves ------------------------------------------------------------------

class GlyphFileFromFont : public ::testing::TestWithParam<std::string> {};

TEST_P(GlyphFileFromFont, LettersAreLargeBoldCentredAndOneSize) {
  const std::string font = kFontDir + GetParam();
  // The default font is a hard dependency; the others only widen the coverage.
  if (font != zelvane::tools::kDefaultFontPath && !fs::exists(font)) {
    ZELVANE_NOT_INSTALLED(font);
  }
  Bytes file;
  const auto result = zelvane::tools::renderGlyphFile(font, file);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(file.size(), static_cast<std::size_t>(kGlyphFileBytes));

  for (int letter = 0; letter < 26; ++letter) {
    for (int y = 0; y < kGlyphRows; ++y) {
      // The first byte of each row, its eight leftmost pixels, must stay blank in all 26 records.
      ASSERT_EQ(file[letter * kGlyphRecordBytes + y * kGlyphRowBytes], 0)
          << "letter " << char('A' + letter) << " row " << y;
    }
  }

  int widest = 0, tallest = 0;
  for (int letter = 0; letter < 26; ++letter) {
    SCOPED_TRACE(std::string("letter ") + char('A' + letter));
    const Ink ink = inkOf(file, letter);
    ASSERT_TRUE(ink.any());
    const int leftGap = ink.left - kBoxLeft;
    // The last column of the box is kBoxLeft + kBoxWidth - 1, so ink reaching exactly that column
    // leaves a gap of 0, and ink beyond it a negative one.
    const int rightGap = kBoxLeft + kBoxWidth - 1 - ink.right;
    const int topGap = ink.top;
    const int bottomGap = kBoxHeight - 1 - ink.bottom;
    // One bound on the smallest gap covers the margin on all four sides and also catches ink
    // outside the box. The next two checks allow the odd pixel that cannot be shared evenly.
    EXPECT_GE(std::min({leftGap, rightGap, topGap, bottomGap}), 2);
    EXPECT_LE(std::abs(leftGap - rightGap), 1);
    EXPECT_LE(std::abs(topGap - bottomGap), 1);
    widest = std::max(widest, ink.width());
    tallest = std::max(tallest, ink.height());
  }
  // The largest size that fits: some letter nearly touches the margin in one direction.
  EXPECT_TRUE(widest >= kBoxWidth - 8 || tallest >= kBoxHeight - 8)
      << "widest " << widest << " tallest " << tallest;

  // One size for all: letters standing on the baseline up to the cap height match in height,
  // however wide they are.
  const int capHeight = inkOf(file, index('H')).height();
  // Matching heights alone would also hold for letters that are all too small, so the capital
  // height must exceed half the box.
  EXPECT_GT(capHeight, kBoxHeight / 2);
  for (char letter : {'E', 'I', 'W'}) {
    EXPECT_NEAR(inkOf(file, index(letter)).height(), capHeight, 2) << letter;
  }

  for (char letter : {'I', 'L'}) {
    const Ink ink = inkOf(file, index(letter));
    EXPECT_GE(longestRun(file, index(letter), (ink.top + ink.bottom) / 2), 17)
        << "stem of " << letter;
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphFileFromFont,
                         ::testing::Values("DejaVuSans-Bold.ttf",
                                           // thin: only emboldening makes the stems thick
                                           "DejaVuSans-ExtraLight.ttf", "DejaVuSerif.ttf",
                                           "DejaVuSansMono.ttf"),
                         [](const auto& font) {
                           // Test names may not contain dots or hyphens, so 'DejaVuSans-Bold.ttf'
                           // becomes 'DejaVuSansBold'. Names must remain distinct after this.
                           std::string name = font.param.substr(0, font.param.find('.'));
                           std::erase(name, '-');
                           return name;
                         });

TEST(GlyphMaker, RecordPerCharacterAndMissingCharactersFail) {
  Bytes out;
  auto result = zelvane::tools::renderGlyphs(zelvane::tools::kDefaultFontPath, U"IW", out);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(out.size(), 2u * kGlyphRecordBytes);

  // The font has no CJK; the letter is named in the error and nothing is returned.
  out.assign(10, 0xFF);
  // The missing character stands between two that exist, so output holding just the record for A
  // would fail the check for empty as well.
  result = zelvane::tools::renderGlyphs(zelvane::tools::kDefaultFontPath, U"A\u4E00Z", out);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error().find("U+4E00"), std::string::npos) << result.error();
  EXPECT_TRUE(out.empty());
}

TEST(GlyphMaker, FontWithoutLatinCapitalsFails) {
  const std::string font = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
  if (!fs::exists(font)) ZELVANE_NOT_INSTALLED(font + " (fonts-droid-fallback)");
  Bytes out;
  const auto result = zelvane::tools::renderGlyphFile(font, out);
  EXPECT_FALSE(result.ok());
  // A is the first letter of the file, so it is the one the error must name.
  EXPECT_NE(result.error().find("'A'"), std::string::npos) << result.error();
  EXPECT_TRUE(out.empty());
}

// ---- writing ----------------------------------------------------------------------------------

TEST(WriteFileAtomically, ReplacesExistingFileAndLeavesNoTemporary) {
  TempDir dir;
  const fs::path out = dir.path() / "glyphs.bin";
  // Longer old text would leave a tail behind if the new bytes were merely written over its start.
  // The new bytes include 0 and 255, which text handling could damage.
  writeText(out, "old contents that are longer than the new ones");
  const Bytes bytes{1, 2, 3, 0, 255};
  const auto written = zelvane::tools::writeFileAtomically(out, bytes);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(readFile(out), bytes);
  EXPECT_EQ(listing(dir.path()), std::set<std::string>{"glyphs.bin"});
  // The mask drops the file type bits and keeps the permissions. Temporary files from mkstemp
  // start as 0600, and a rename keeps the mode, so such a file would show here.
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// ---- the command --------------------------------------------------------------------------

TEST(GlyphsCommand, WritesWhatTheLibraryRenders) {
  TempDir dir;
  // No option means the default font; the other two cases give the font as a separate argument and
  // after an equals sign.
  const struct {
    std::vector<std::string> fontArgs;
    std::string font;
  } cases[] = {
      {{}, zelvane::tools::kDefaultFontPath},
      {{"--font", kFontDir + "DejaVuSerif.ttf"}, kFontDir + "DejaVuSerif.ttf"},
      {{"--font=" + kFontDir + "DejaVuSans.ttf"}, kFontDir + "DejaVuSans.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    if (!fs::exists(c.font)) continue;
    const fs::path out = dir.path() / "out.bin";
    writeText(out, "old");
    std::vector<std::string> args = c.fontArgs;
    args.push_back(out);
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Bytes expected;
    // The expected bytes are rendered afresh in this process, so the command must add or change
    // nothing on the way to the file.
    ASSERT_TRUE(zelvane::tools::renderGlyphFile(c.font, expected).ok());
    EXPECT_EQ(readFile(out), expected);
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"out.bin"});
  }
}

TEST(GlyphsCommand, FailuresReportAndLeaveOutputAlone) {
  TempDir dir;
  const std::string notFont = dir.path() / "notafont.ttf";
  const std::string emptyFile = dir.path() / "empty.ttf";
  const std::string subdir = dir.path() / "subdir";
  const std::string out = dir.path() / "out.bin";
  writeText(notFont, "this is plain text, not a font\n");
  writeText(emptyFile, "");
  fs::create_directory(subdir);
  writeText(out, "old");
  const std::string pipe = dir.path() / "pipe.ttf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Taken once every fixture exists, so each failed run must leave exactly these names, with no
  // temporary and no 'out.bin2' from the case with two operands.
  const auto before = listing(dir.path());

  // Status 2 goes with a command line that cannot be used, 1 with a run that fails on its files.
  // /dev/zero never reaches an end, so reading it whole would not finish.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"--font"}, 2},
      {{"--bogus", out}, 2},
      {{out, out + "2"}, 2},
      {{"--font", (dir.path() / "missing.ttf").string(), out}, 1},
      {{"--font", notFont, out}, 1},
      {{"--font", emptyFile, out}, 1},
      {{"--font", subdir, out}, 1},
      {{"--font", pipe, out}, 1},  // must not wait for a writer
      {{"--font", "/dev/zero", out}, 1},
      {{(dir.path() / "no-such-dir" / "out.bin").string()}, 1},
      // The rename fails only after the temporary was written: it must be cleaned up.
      {{subdir}, 1},
  };
  for (const auto& c : cases) {
    std::string command;
    for (const auto& arg : c.args) command += " " + arg;
    SCOPED_TRACE(command);
    const ToolRun run = runTool(c.args);
    EXPECT_EQ(run.status, c.status);
    // rfind with position 0 tries only the start of the text, which makes this a test of the
    // prefix.
    EXPECT_EQ(run.err.rfind("zelvane-glyphs: ", 0), 0u) << run.err;
    const auto lines = std::count(run.err.begin(), run.err.end(), '\n');
    // A usage error prints its message and then the usage line; other failures print one line.
    EXPECT_EQ(lines, c.status == 2 ? 2 : 1) << run.err;
    if (c.status == 2) {
      EXPECT_NE(run.err.find("\nusage: zelvane-glyphs"), std::string::npos) << run.err;
    }
    EXPECT_EQ(listing(dir.path()), before);
    EXPECT_TRUE(fs::is_empty(subdir));
    EXPECT_EQ(readFile(out), Bytes({'o', 'l', 'd'}));
  }
}

// Where a font file holds the table of that tag: its offset and length, or none.
std::optional<std::pair<std::size_t, std::size_t>> fontTable(const Bytes& font,
                                                             const std::string& tag) {
  // Font files store numbers with the high byte first: bytes 1 and 2 make 258. Neither reader
  // checks bounds, so the font must hold its complete table directory.
  auto be16 = [&](std::size_t at) { return unsigned(font[at] << 8 | font[at + 1]); };
  auto be32 = [&](std::size_t at) { return std::size_t(be16(at)) << 16 | be16(at + 2); };
  const unsigned tables = be16(4);
  for (unsigned i = 0; i < tables; ++i) {
    // The directory follows a 12-byte header in entries of 16 bytes: tag, checksum, offset,
    // length. Entry 2 starts at byte 44, with its offset at 52 and its length at 56.
    const std::size_t entry = 12 + 16 * std::size_t(i);
    if (std::string(font.begin() + long(entry), font.begin() + long(entry) + 4) == tag)
      return std::pair{be32(entry + 8), be32(entry + 12)};
  }
  return std::nullopt;
}

// FreeType's failures in its own words, never a bare number, and a letter named by its letter,
// not by its glyph index in the font; names from the user with their control bytes escaped.
TEST(GlyphsCommand, FontFaultsAreToldInWords) {
  TempDir dir;
  const Bytes font = readFile(zelvane::tools::kDefaultFontPath);
  const auto glyf = fontTable(font, "glyf");
  ASSERT_TRUE(glyf);
  Bytes scrambled = font;
  // Only the outline data is overwritten, so the font still opens and the fault appears when a
  // glyph is loaded. A contour count of 0xFFFF reads as -1, which marks a composite glyph, hence
  // the wording expected below.
  std::fill_n(scrambled.begin() + long(glyf->first), glyf->second, 0xFF);
  const std::string cut = dir.path() / "cut.ttf";
  const std::string outlines = dir.path() / "outlines.ttf";
  // This file is never created, so opening it must fail and put the name in the message. A hex
  // escape takes in every hex digit after it, so the character following each one here must not be
  // such a digit.
  const std::string odd = dir.path() / "\x1b]0;owned\x07.ttf";
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), 100);
  std::ofstream(outlines, std::ios::binary)
      .write(reinterpret_cast<const char*>(scrambled.data()), std::streamsize(scrambled.size()));
  const std::string out = dir.path() / "out.dat";
  const struct {
    std::string font;
    std::string err;
  } cases[] = {
      {cut, "zelvane-glyphs: '" + cut + "' is not a font file\n"},
      {outlines, "zelvane-glyphs: cannot load the glyph for 'A': invalid composite glyph\n"},
      {odd, "zelvane-glyphs: cannot read font '" + dir.path().string() +
                "/\\x1b]0;owned\\x07.ttf': No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const ToolRun run = runTool({"--font", c.font, out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    // No case may create the output, so it must still be absent after each run.
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(GlyphsCommand, FailsWhenItsOutputCannotBeWritten) {
  TempDir dir;
  const std::string err = dir.path() / "err";
  // The shell is used for its redirections: every write to /dev/full fails for lack of space,
  // while the message goes to a file. The result is a wait status and has to be unpacked before
  // comparing.
  const int status = std::system(
      ("'" + std::string(ZELVANE_GLYPHS_EXE) + "' --help >/dev/full 2>'" + err + "'").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream in(err);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "zelvane-glyphs: cannot write to standard output: No space left on device\n");
}

// A copy of a font with another units-per-em: the same outlines, letters that come out that
// many times larger (or smaller) at every size.
void writeFontWithEm(const std::string& from, const fs::path& to, std::uint16_t unitsPerEm) {
  Bytes font = readFile(from);
  // The directory starts at byte 12, so a font that could not be read stops here, before fontTable
  // indexes into it. The function returns void because the ASSERT macros return without a value.
  ASSERT_GT(font.size(), 12u);
  const auto head = fontTable(font, "head");
  ASSERT_TRUE(head) << from << " has no head table";
  // The units-per-em field is 18 bytes into the head table, high byte first: 4096 is stored as
  // 0x10, 0x00. Halving the number doubles the size of the letters.
  font[head->first + 18] = std::uint8_t(unitsPerEm >> 8);
  font[head->first + 19] = std::uint8_t(unitsPerEm);
  std::ofstream(to, std::ios::binary)
      .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
}

TEST(GlyphsCommand, AFontWithATinyEmStaysWithinItsLimitsAndFillsTheBox) {
  const std::string dejaVu = zelvane::tools::kDefaultFontPath;
  if (!fs::exists(dejaVu)) ZELVANE_NOT_INSTALLED(dejaVu);
  TempDir dir;
  const struct {
    std::uint16_t unitsPerEm;
    // With one pixel per em as the step, an em of 16 can stop further below the full box, so its
    // bound is 90 and not 110.
    int smallestHeight;  // of 'H': at 16 the fit is one pixel per em, a coarse step
  } cases[] = {{64, 110}, {16, 90}, {4096, 110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unitsPerEm);
    const fs::path font = dir.path() / "em.ttf";
    const fs::path out = dir.path() / "out.bin";
    writeFontWithEm(dejaVu, font, c.unitsPerEm);
    const ToolRun run = runTool({"--font", font, out}, kAnyFontLimits);
    // A run stopped by a limit reports -1 and ends the test here, before its output is read.
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes file = readFile(out);
    ASSERT_EQ(file.size(), std::size_t(kGlyphFileBytes));
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const Ink ink = inkOf(file, index(letter));
      ASSERT_TRUE(ink.any()) << letter;
      // No check on the top edge is needed, since rows are scanned from 0. Margins and centring
      // are left to the font test above.
      EXPECT_GE(ink.left, kBoxLeft) << letter;
      EXPECT_LT(ink.right, kBoxLeft + kBoxWidth) << letter;
      EXPECT_LT(ink.bottom, kBoxHeight) << letter;
    }
    EXPECT_GE(inkOf(file, index('H')).height(), c.smallestHeight);
  }
}

TEST(GlyphsCommand, WillNotWriteOverTheFontItReads) {
  const std::string dejaVu = zelvane::tools::kDefaultFontPath;
  if (!fs::exists(dejaVu)) ZELVANE_NOT_INSTALLED(dejaVu);
  TempDir dir;
  const fs::path font = dir.path() / "font.ttf";
  // Works on a copy, so a failure of this rule would spoil only a file in the temporary directory.
  fs::copy_file(dejaVu, font);
  fs::create_symlink(font, dir.path() / "link.ttf");
  // The link has a different name but leads to the same file, so comparing paths as text would
  // miss it. The message must quote the output as it was given, not the target of the link.
  for (const fs::path& out : {font, dir.path() / "link.ttf"}) {
    SCOPED_TRACE(out);
    const ToolRun run = runTool({"--font", font, out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "zelvane-glyphs: will not write '" + out.string() + "': it is the file being read\n");
    // The installed font serves as the reference for the copy's untouched contents.
    EXPECT_EQ(readFile(font), readFile(dejaVu));
  }
}

TEST(GlyphsCommand, HelpPrintsUsageAndSucceeds) {
  const ToolRun run = runTool({"--help"});
  EXPECT_EQ(run.status, 0);
  // Only the start of the help is fixed here; options and notes after the usage line can change
  // freely.
  EXPECT_EQ(run.out.rfind("usage: zelvane-glyphs [--font FILE] OUT\n", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
