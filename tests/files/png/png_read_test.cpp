// The PNG reader on files made to hurt it: sizes that lie, chunks that claim more than the
// file holds or inflate without end, and paths that are no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/png/png_read.h"
#include "tests/harness.h"
#include "tests/tools/tool_runner.h"

namespace zelvane::tests {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Filtered rows of an 8-bit RGB picture whose pixel (x, y) is colourAt(x, y).
Bytes rgbRows(int width, int height) {
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width; ++x) rows.insert(rows.end(), {std::uint8_t(x), std::uint8_t(y), 7});
  }
  return rows;
}

std::uint32_t colourAt(int x, int y) {
  return std::uint32_t(x) << 16 | std::uint32_t(y) << 8 | 7;
}

// A zTXt chunk whose text inflates to `size` bytes of zeros.
Bytes inflatingText(std::size_t size) {
  Bytes data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  const Bytes text = deflated(Bytes(size, 0));
  data.insert(data.end(), text.begin(), text.end());
  return data;
}

// A chunk header that states `length` bytes and is followed by only a few.
Bytes chunkClaiming(std::uint32_t length, const char* type) {
  return {std::uint8_t(length >> 24),
          std::uint8_t(length >> 16),
          std::uint8_t(length >> 8),
          std::uint8_t(length),
          std::uint8_t(type[0]),
          std::uint8_t(type[1]),
          std::uint8_t(type[2]),
          std::uint8_t(type[3]),
          'a',
          'b',
          'c'};
}

// A 4 x 2 picture with `count` empty chunks of `type` before its pixels.
Bytes withEmptyChunks(int count, const std::string& type) {
  CraftedPng file;
  file.header(4, 2);
  for (int i = 0; i < count; ++i) file.chunk(type, {});
  return file.pixels(rgbRows(4, 2)).end().bytes();
}

const std::string kTooLarge = " pixels, larger than a picture may be (at most 16384 a side and " +
                              std::to_string(files::png::kMaxPngPixels) + " in all)";

class PngReader : public ::testing::Test {
 protected:
  std::string read(const Bytes& file) {
    folder.write("p.png", file);
    auto got = files::png::readPng("p.png");
    image = got ? *got : base::RgbImage{};
    return reasonOf(got);
  }

  TempFolder folder;
  base::RgbImage image;
};

TEST_F(PngReader, RefusesWhatIsNoPictureInOneLineBeforeItAllocates) {
  const Bytes kSmallRows = rgbRows(4, 2);
  const struct {
    const char* what;
    Bytes file;
    std::string error;
  } cases[] = {
      {"a lying header", CraftedPng().header(100000, 100000).pixels(kSmallRows).end().bytes(),
       "p.png: 100000 x 100000" + kTooLarge},
      {"one side too long", CraftedPng().header(16385, 1).pixels(kSmallRows).end().bytes(),
       "p.png: 16385 x 1" + kTooLarge},
      {"the other side", CraftedPng().header(1, 16385).pixels(kSmallRows).end().bytes(),
       "p.png: 1 x 16385" + kTooLarge},
      {"each side allowed, too many in all",
       CraftedPng().header(16384, 1201).pixels(kSmallRows).end().bytes(),
       "p.png: 16384 x 1201" + kTooLarge},
      {"the largest size, its pixels missing",
       CraftedPng().header(5120, 3840).pixels(kSmallRows).end().bytes(),
       "p.png: Not enough image data"},
      {"no size", CraftedPng().header(0, 5).pixels(kSmallRows).end().bytes(),
       "p.png: the header gives no size"},
      {"a chunk claiming 2 GB",
       CraftedPng().header(4, 2).raw(chunkClaiming(0x7ffffff0, "tEXt")).bytes(),
       "p.png: a part of the file claims more bytes than the file has"},
      {"pixels claiming more than there are",
       CraftedPng().header(4, 2).raw(chunkClaiming(1000, "IDAT")).bytes(),
       "p.png: a part of the file claims more bytes than the file has"},
      {"a length no chunk may have",
       CraftedPng().header(4, 2).raw(chunkClaiming(0xfffffff0, "IDAT")).bytes(),
       "p.png: a part of the file claims more bytes than the file has"},
      {"a million and one empty parts", withEmptyChunks(1'000'001, "zzZz"),
       "p.png: the file has more parts than a picture has"},
      {"as many empty pixel parts", withEmptyChunks(1'000'001, "IDAT"),
       "p.png: the file has more parts than a picture has"},
      {"no end", CraftedPng().header(4, 2).chunk("tEXt", {'a', 0, 'b'}).bytes(),
       "p.png: the file ends before its last part"},
      {"empty", {}, "p.png: not a PNG file"},
      {"text", Bytes(40, 'x'), "p.png: not a PNG file"},
      {"no header first", CraftedPng().chunk("tEXt", Bytes(13, 'a')).end().bytes(),
       "p.png: not a PNG file: no header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.file), c.error);
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
}

TEST_F(PngReader, TextProfilesAndUnknownChunksAreSkippedHoweverManyAndLarge) {
  CraftedPng file;
  file.header(40, 3);
  // Each would inflate to 8 MB; libpng alone keeps up to a thousand such.
  const Bytes bomb = inflatingText(8'000'000);
  for (int i = 0; i < 300; ++i) file.chunk("zTXt", bomb);
  file.chunk("iCCP", inflatingText(8'000'000));
  file.chunk("tEXt", Bytes(100000, 'a'));
  file.chunk("zzZz", Bytes(5000, 0));
  for (int i = 0; i < 100000; ++i) file.chunk("zzZz", {});
  file.pixels(rgbRows(40, 3));
  file.chunk("zTXt", bomb);
  file.end();
  ASSERT_EQ(read(file.bytes()), "");
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(image.pixels[std::size_t(y) * 40 + x], colourAt(x, y));
}

// Bytes this process has had from read calls so far, cached or not.
std::uint64_t bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no /proc/self/io";
  return 0;
}

// Each of the readers stops once the picture is whole: a pixel stream that goes on for 256
// MiB of zeros past the last row costs a read of the file's first block, not of its 256 KB,
// nor a second of inflating. Interlaced, the last pass makes the last row; a pass without
// columns makes none.
TEST_F(PngReader, StopsReadingWhenThePictureIsWhole) {
  const auto hiding = [](bool interlaced, const Bytes& rows) {
    CraftedPng file;
    file.chunk("IHDR", {0, 0, 0, 3, 0, 0, 0, 2, 8, 2, 0, 0, std::uint8_t(interlaced)});
    file.chunk("IDAT", deflatedWithZeros(rows, 256));
    return file.end().bytes();
  };
  const auto pixel = [](int x, int y) { return Bytes{std::uint8_t(x), std::uint8_t(y), 7}; };
  // 3 x 2 in passes: (0, 0); none with columns 4 on; (2, 0); (1, 0); the second row whole.
  Bytes interlacedRows;
  for (const Bytes& pass : {pixel(0, 0), pixel(2, 0), pixel(1, 0)}) {
    interlacedRows.push_back(0);
    interlacedRows.insert(interlacedRows.end(), pass.begin(), pass.end());
  }
  interlacedRows.push_back(0);
  for (int x = 0; x < 3; ++x) {
    const Bytes p = pixel(x, 1);
    interlacedRows.insert(interlacedRows.end(), p.begin(), p.end());
  }
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "in rows");
    const Bytes file = hiding(interlaced, interlaced ? interlacedRows : rgbRows(3, 2));
    ASSERT_GT(file.size(), 250'000u);
    folder.write("p.png", file);

    std::uint64_t before = bytesRead();
    const auto got = files::png::readPng("p.png");
    EXPECT_LT(bytesRead() - before, 100'000u);
    ASSERT_EQ(reasonOf(got), "");
    ASSERT_EQ(got->width, 3);
    ASSERT_EQ(got->height, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(got->pixels[std::size_t(y) * 3 + x], colourAt(x, y));

    before = bytesRead();
    files::png::PngRowReader grey;
    ASSERT_EQ(reasonOf(grey.open("p.png", files::png::PngRowReader::Rows::Grey16)), "");
    std::vector<std::uint16_t> row(3);
    EXPECT_EQ(reasonOf(grey.readRow(row)), "");
    EXPECT_EQ(reasonOf(grey.readRow(row)), "");
    EXPECT_LT(bytesRead() - before, 100'000u);
    EXPECT_NE(reasonOf(grey.readRow(row)), "");
  }
}

// A pipe would hold the read for good; a folder or a device is no picture either.
TEST_F(PngReader, ReadsOnlyRegularFiles) {
  const HangGuard guard(10);
  ASSERT_EQ(::mkfifo("pipe.png", 0600), 0);
  fs::create_directory("folder.png");
  fs::create_symlink("pipe.png", "link.png");
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"pipe.png", "pipe.png: not a regular file"},
      {"link.png", "link.png: not a regular file"},
      {"folder.png", "folder.png: not a regular file"},
      {"/dev/zero", "/dev/zero: not a regular file"},
      {"missing.png", "missing.png: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(reasonOf(files::png::readPng(c.path)), c.error);
  }
}

}  // namespace
}  // namespace zelvane::tests
