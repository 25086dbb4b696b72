// zelvane-reveal on pictures as people hold them: set in a screenshot of a desktop, scaled by a
// viewer, sent as JPEG, made by zelvane-make in its many ways, animated; and on pictures that
// hide nothing. Each is made here from the truth it must give back.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

// After the C library's headers: jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "files/png/png_write.h"
#include "maker/text_depth.h"
#include "tests/harness.h"
#include "tests/tools/reveal/letter_truth.h"
#include "tests/tools/tool_runner.h"
#include "tools/reveal/picture_read.h"

namespace zelvane::tests {
namespace {

const std::string kRender = ZELVANE_RENDER_EXE;
const std::string kReveal = ZELVANE_REVEAL_EXE;
const std::string kMake = ZELVANE_MAKE_EXE;

using Image = base::RgbImage;

int channel(std::uint32_t colour, int shift) {
  return int(colour >> shift & 0xFF);
}

// ---- What viewers, chats and screenshots do to a picture

enum class Filter { Nearest, Bilinear, Bicubic };

// Keys' cubic with a = -0.5, the bicubic of most viewers.
double cubic(double t) {
  t = std::abs(t);
  if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
  if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
  return 0;
}

// Sampled at each new pixel's centre, as image viewers scale.
Image resized(const Image& in, double factor, Filter filter) {
  const int w = int(std::lround(in.width * factor));
  const int h = int(std::lround(in.height * factor));
  Image out{w, h, std::vector<std::uint32_t>(std::size_t(w) * h)};
  struct Tap {
    int at;
    double weight;
  };
  auto taps = [&](int i, int size) {
    const double centre = (i + 0.5) / factor - 0.5;
    std::vector<Tap> list;
    if (filter == Filter::Nearest) {
      list.push_back({std::clamp(int(std::floor((i + 0.5) / factor)), 0, size - 1), 1.0});
      return list;
    }
    const int reach = filter == Filter::Bilinear ? 1 : 2;
    const int first = int(std::floor(centre)) - reach + 1;
    for (int k = first; k < first + 2 * reach; ++k) {
      const double d = centre - k;
      const double weight = filter == Filter::Bilinear ? std::max(0.0, 1 - std::abs(d)) : cubic(d);
      list.push_back({std::clamp(k, 0, size - 1), weight});
    }
    return list;
  };
  for (int y = 0; y < h; ++y) {
    const std::vector<Tap> down = taps(y, in.height);
    for (int x = 0; x < w; ++x) {
      const std::vector<Tap> across = taps(x, in.width);
      double sum[3] = {0, 0, 0};
      for (const Tap& v : down)
        for (const Tap& u : across) {
          const std::uint32_t c = in.pixels[std::size_t(v.at) * in.width + u.at];
          for (int k = 0; k < 3; ++k) sum[k] += v.weight * u.weight * channel(c, 16 - 8 * k);
        }
      std::uint32_t colour = 0;
      for (int k = 0; k < 3; ++k)
        colour |= std::uint32_t(std::clamp(std::lround(sum[k]), 0L, 255L)) << (16 - 8 * k);
      out.pixels[std::size_t(y) * w + x] = colour;
    }
  }
  return out;
}

// A desktop: a shaded wallpaper, windows with title bars and lines of text, whose letters
// repeat at shifts of their own as text does.
Image desktop(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  Image out{w, h, std::vector<std::uint32_t>(std::size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int blue = 120 + 100 * y / h;
      out.pixels[std::size_t(y) * w + x] =
          std::uint32_t(30 + 40 * x / w) << 16 | 70u << 8 | std::uint32_t(blue);
    }
  // Twenty letters of 5 x 7 dots, each line of text drawn from them.
  std::vector<std::uint64_t> letters(20);
  for (std::uint64_t& letter : letters) letter = random() | std::uint64_t(random()) << 32;
  auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
        out.pixels[std::size_t(y) * w + x] = colour;
  };
  for (int window = 0; window < 7; ++window) {
    const int x0 = int(random() % unsigned(w * 3 / 4));
    const int y0 = int(random() % unsigned(h * 3 / 4));
    const int x1 = x0 + 200 + int(random() % 400);
    const int y1 = y0 + 150 + int(random() % 300);
    fill(x0, y0, x1, y1, 0xE8E8E8);
    fill(x0, y0, x1, y0 + 22, 0x3060A0);
    for (int line = y0 + 30; line + 9 < y1; line += 12)
      for (int x = x0 + 6; x + 6 < x1 - 6; x += 6) {
        if (random() % 7 == 0) continue;  // a space
        const std::uint64_t letter = letters[random() % letters.size()];
        for (int i = 0; i < 35; ++i)
          if (letter >> i & 1)
            fill(x + i % 5, line + i / 5, x + i % 5 + 1, line + i / 5 + 1, 0x202020);
      }
  }
  return out;
}

Image pasted(const Image& picture, const Image& onto, int x0, int y0) {
  Image out = onto;
  for (int y = 0; y < picture.height; ++y)
    std::copy_n(picture.pixels.begin() + std::ptrdiff_t(y) * picture.width, picture.width,
                out.pixels.begin() + std::ptrdiff_t(y + y0) * out.width + x0);
  return out;
}

void writeRgbPng(const std::filesystem::path& path, const Image& image) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t c : image.pixels)
    for (int shift : {16, 8, 0}) bytes.push_back(std::uint8_t(c >> shift));
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  ASSERT_NE(png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr), 0)
      << png.message;
}

void writeJpeg(const std::filesystem::path& path, const Image& image, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(std::size_t(image.width) * 3);
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* from = image.pixels.data() + std::size_t(info.next_scanline) * image.width;
    for (int x = 0; x < image.width; ++x)
      for (int k = 0; k < 3; ++k)
        row[std::size_t(3 * x + k)] = std::uint8_t(channel(from[x], 16 - 8 * k));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes, 1, size, file);
  std::fclose(file);
  std::free(bytes);
}

// A grey picture as a palette PNG, for depth maps and textures.
void writeGreys(const std::filesystem::path& path, int w, int h,
                const std::function<int(int, int)>& grey) {
  base::IndexedImage image{w, h, {}, {}};
  for (int i = 0; i < 256; ++i)
    image.palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.pixels.push_back(std::uint8_t(grey(x, y)));
  ASSERT_EQ(reasonOf(files::png::writePng(path.string(), image)), "");
}

// ---- Judging what comes back

struct Judged {
  double overlap = 0;  // |found and true| / |found or true|
  std::string said;
};

double iou(long both, long either) {
  return either == 0 ? 0.0 : double(both) / double(either);
}

// The letters found (white) against the truth, over the dot rows and the columns whose partner
// lies in the field; a picture pixel is looked up in the revealed one where transform puts it.
double lettersOverlap(const Image& revealed, const std::vector<bool>& truth,
                      const std::function<std::pair<int, int>(int, int)>& where) {
  long both = 0, either = 0;
  for (int y = 14; y <= kVga.height - 15; ++y)
    for (int x = 0; x < 5 * kVga.period; ++x) {
      const auto [rx, ry] = where(x, y);
      const bool white = rx >= 0 && ry >= 0 && rx < revealed.width && ry < revealed.height &&
                         (revealed.pixels[std::size_t(ry) * revealed.width + rx] & 0xFF) >= 200;
      const bool wanted = truth[std::size_t(y) * kVga.width + x];
      both += white && wanted;
      either += white || wanted;
    }
  return iou(both, either);
}

class RevealTransformed : public ::testing::Test {
 protected:
  Image render(const std::string& letters, int seed, bool crossEyed = false) {
    std::vector<std::string> arguments = {"--glyphs", kGlyphFile, "--adapter",
                                          "vga",      "--seed",   std::to_string(seed),
                                          "-o",       "pic.png",  letters};
    if (crossEyed) arguments.push_back("--cross-eyed");
    const ToolRun run = runTool(kRender, arguments, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return readPicture((folder.path() / "pic.png").string());
  }

  ToolRun reveal(const std::string& input) {
    return runTool(kReveal, {"-o", "out.png", input}, folder.path());
  }

  TempFolder folder;
};

TEST_F(RevealTransformed, FindsTheLettersInPicturesScaledCompressedOrSetInADesktop) {
  const std::string letters = "HWX";
  const Image picture = render(letters, 4711);
  const std::vector<bool> truth = nearerRegion(kVga, letters);
  const Image wall = desktop(1920, 1080, 3);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> write;
    double factor;     // how the picture was scaled
    int x0, y0;        // where it was set
    double least;      // the letters' overlap with the truth, at least
    const char* said;  // what the message says of it
  };
  auto png = [&](Image image) {
    return [image](const std::filesystem::path& path) { writeRgbPng(path, image); };
  };
  auto jpeg = [&](Image image, int quality) {
    return [image, quality](const std::filesystem::path& path) { writeJpeg(path, image, quality); };
  };
  const Case cases[] = {
      {"desktop.png", png(pasted(picture, wall, 437, 211)), 1, 437, 211, 0.8,
       "found a stereogram at 43"},
      {"bilinear.png", png(resized(picture, 1.5, Filter::Bilinear)), 1.5, 0, 0, 0.7,
       "period 159.0, letters at period - 7.5"},
      {"bicubic.png", png(resized(picture, 1.5, Filter::Bicubic)), 1.5, 0, 0, 0.7,
       "period 159.0, letters at period - 7.5"},
      {"nearest.png", png(resized(picture, 2, Filter::Nearest)), 2, 0, 0, 0.7,
       "scale 2, period 106, letters at period - 5"},
      {"q92.jpg", jpeg(picture, 92), 1, 0, 0, 0.7, "period 106.0, letters at period - 5.0"},
      {"q75.jpg", jpeg(picture, 75), 1, 0, 0, 0.7, "period 106.0, letters at period - 5.0"},
      {"bilinear-q75.jpg", jpeg(resized(picture, 1.5, Filter::Bilinear), 75), 1.5, 0, 0, 0.7,
       "period 159.0, letters at period - 7.5"},
      {"desktop-q85.jpg", jpeg(pasted(resized(picture, 1.25, Filter::Bicubic), wall, 301, 123), 85),
       1.25, 301, 123, 0.7, "found a stereogram at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write(folder.path() / c.name);
    const ToolRun run = reveal(c.name);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    const Image revealed = readPicture((folder.path() / "out.png").string());
    const double found = lettersOverlap(revealed, truth, [&](int x, int y) {
      return std::pair{c.x0 + int(std::floor((x + 0.5) * c.factor)),
                       c.y0 + int(std::floor((y + 0.5) * c.factor))};
    });
    EXPECT_GE(found, c.least) << run.out;
  }
  // Its place and size, to a few pixels: the dot field of 636 columns, rows 14 to 465.
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(
      std::sscanf(reveal("desktop.png").out.c_str(),
                  "out.png: 1920 x 1080, found a stereogram at %d,%d, %d x %d", &x, &y, &w, &h),
      4);
  EXPECT_NEAR(x, 437, 3);
  EXPECT_NEAR(y, 211 + 14, 3);
  EXPECT_NEAR(w, 636, 12);
  EXPECT_NEAR(h, 452, 6);
}

// ---- zelvane-make's pictures: each depth level found where the map has it

// A map of three levels: the far plane, a box halfway and a disc on the near plane.
int threeLevels(int x, int y) {
  const bool disc = (x - 560) * (x - 560) + (y - 200) * (y - 200) < 90 * 90;
  if (disc) return 255;
  return x >= 150 && x < 380 && y >= 90 && y < 320 ? 128 : 0;
}

// Each level's pixels (by the map's grey) against the revealed pixels nearest that level's
// mean grey in the revealed picture, over the columns where pairs can be; the means must rise
// with nearness.
void expectLevels(const Image& revealed, const std::function<int(int, int)>& level, int levels,
                  const std::vector<double>& least) {
  const int w = revealed.width, h = revealed.height;
  auto inside = [&](int x) { return x >= 80 && x < w - 80; };
  std::vector<double> sum(levels, 0);
  std::vector<long> count(levels, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int grey = int(revealed.pixels[std::size_t(y) * w + x] & 0xFF);
      if (!inside(x) || grey == 0) continue;
      sum[level(x, y)] += grey;
      ++count[level(x, y)];
    }
  std::vector<double> mean(levels);
  for (int i = 0; i < levels; ++i) {
    ASSERT_GT(count[i], 0) << "level " << i;
    mean[i] = sum[i] / count[i];
    if (i > 0) {
      EXPECT_GT(mean[i], mean[i - 1] + 20) << "level " << i;
    }
  }
  for (int i = 0; i < levels; ++i) {
    long both = 0, either = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!inside(x)) continue;
        const int grey = int(revealed.pixels[std::size_t(y) * w + x] & 0xFF);
        int nearest = -1;
        if (grey != 0) {
          nearest = 0;
          for (int k = 1; k < levels; ++k)
            if (std::abs(grey - mean[k]) < std::abs(grey - mean[nearest])) nearest = k;
        }
        const bool found = nearest == i, wanted = level(x, y) == i;
        both += found && wanted;
        either += found || wanted;
      }
    EXPECT_GE(iou(both, either), least[std::size_t(i)]) << "level " << i;
  }
}

TEST_F(RevealTransformed, ReadsTheMakersPicturesOfEveryKindBackToTheirLevels) {
  writeGreys(folder.path() / "depth.png", 800, 400, threeLevels);
  // A texture of soft colour blobs, as a photograph would be.
  {
    Image texture{120, 120, std::vector<std::uint32_t>(120 * 120)};
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) {
        const double a = std::sin(x * 0.31) + std::cos(y * 0.23 + x * 0.05);
        const double b = std::sin((x + y) * 0.17) * std::cos(y * 0.41);
        texture.pixels[std::size_t(y) * 120 + x] = std::uint32_t(128 + 60 * a) << 16 |
                                                   std::uint32_t(128 + 100 * b) << 8 |
                                                   std::uint32_t(128 + 50 * (a - b));
      }
    writeRgbPng(folder.path() / "texture.png", texture);
  }
  auto levelOf = [](int x, int y) {
    const int grey = threeLevels(x, y);
    return grey == 0 ? 0 : grey == 128 ? 1 : 2;
  };
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* said;
    std::vector<double> least;  // each level's overlap with the truth, far to near
  };
  const std::vector<double> eight = {0.8, 0.8, 0.8};
  const Case cases[] = {
      {"dots", {}, "separations 96 to 120, nearest 96 (wall-eyed, as its notes say)", eight},
      {"colour", {"--dots", "colour"}, "(wall-eyed, as its notes say)", eight},
      {"textured", {"--texture", "texture.png"}, "(wall-eyed, as its notes say)", eight},
      {"cross-eyed",
       {"--cross-eyed"},
       "separations 96 to 120, nearest 120 (cross-eyed, as its notes say)",
       eight},
      // A deep field reads but for the wide bands beside the near disc that one eye alone
      // sees: short of the mark there, in whole pixels and in halves (the maker's default).
      {"deep, whole pixels",
       {"--depth-of-field", "0.9", "--oversample", "1"},
       "separations 22 to 120, nearest 22 (wall-eyed, as its notes say)",
       {0.75, 0.8, 0.6}},
      {"deep", {"--depth-of-field", "0.9"}, " to 120, nearest 2", {0.75, 0.8, 0.6}},
      // Short of the mark: linked at quarters of a pixel, the near disc at a fifth of the far
      // separation repeats pixel for pixel only at four times its own, and is mostly misread.
      {"deep, quarter pixels",
       {"--depth-of-field", "0.9", "--oversample", "4"},
       " to 120, nearest 2",
       {0.75, 0.75, 0.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> make = {"--depth", "depth.png", "--seed", "7", "-o", "made.png"};
    make.insert(make.end(), c.options.begin(), c.options.end());
    const ToolRun made = runTool(kMake, make, folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolRun run = reveal("made.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    expectLevels(readPicture((folder.path() / "out.png").string()), levelOf, 3, c.least);
  }
}

TEST_F(RevealTransformed, ReadsOneLongLineOfTextByItsNotes) {
  const std::string text = "ONE LONG LINE OF TEXT ACROSS";
  const ToolRun made =
      runTool(kMake, {"--text", text, "--size", "1600x300", "--seed", "2", "-o", "text.png"},
              folder.path());
  ASSERT_EQ(made.status, 0) << made.err;
  auto depth = maker::textDepth(text, maker::kDefaultFont, {1600, 300, 120, 0});
  ASSERT_TRUE(depth);
  std::vector<std::uint16_t> levels(std::size_t(1600) * 300);
  for (int y = 0; y < 300; ++y)
    ASSERT_EQ(reasonOf((*depth)->readRow({levels.data() + std::size_t(y) * 1600, 1600})), "");
  const ToolRun run = reveal("text.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("a depth picture, separations 96 to 120"), std::string::npos) << run.out;
  // The text's soft edges are neither level: only what is clearly one or the other is judged.
  const Image revealed = readPicture((folder.path() / "out.png").string());
  long both = 0, either = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 80; x < 1600 - 80; ++x) {
      const int level = levels[std::size_t(y) * 1600 + x];
      if (level > 6000 && level < 59000) continue;
      const bool wanted = level >= 59000;
      const bool found = (revealed.pixels[std::size_t(y) * 1600 + x] & 0xFF) >= 200;
      both += found && wanted;
      either += found || wanted;
    }
  // Short of the mark: where a pair spans three or four thin letters, few pixels repeat at
  // one separation for long, and the text's rows are read only in part.
  EXPECT_GE(iou(both, either), 0.65);
}

TEST_F(RevealTransformed, AnAnimationIsReadFrameByFrameIntoOne) {
  // A box that moves right, frame by frame.
  for (int frame = 0; frame < 3; ++frame)
    writeGreys(folder.path() / ("frame" + std::to_string(frame) + ".png"), 700, 300,
               [frame](int x, int y) {
                 return x >= 150 + 100 * frame && x < 350 + 100 * frame && y >= 70 && y < 230 ? 255
                                                                                              : 0;
               });
  const ToolRun made = runTool(kMake,
                               {"--depth", "frame0.png", "--depth", "frame1.png", "--depth",
                                "frame2.png", "--seed", "4", "-o", "moving.png"},
                               folder.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const ToolRun run = reveal("moving.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("out.png: 700 x 300, 3 frames, something found in 3\n"))
      << run.out;
  const auto facts = tools::reveal::lookAtPicture((folder.path() / "out.png").string());
  ASSERT_TRUE(facts) << facts.error();
  EXPECT_EQ(facts->kind, tools::reveal::PictureKind::AnimatedPng);
  EXPECT_EQ(facts->frames, 3);
  int frames = 0;
  ASSERT_EQ(
      reasonOf(tools::reveal::readFrames((folder.path() / "out.png").string(), *facts,
                                         [&](int index, const Image& picture) -> base::Status {
                                           ++frames;
                                           expectLevels(picture,
                                                        [index](int x, int y) {
                                                          return x >= 150 + 100 * index &&
                                                                         x < 350 + 100 * index &&
                                                                         y >= 70 && y < 230
                                                                     ? 1
                                                                     : 0;
                                                        },
                                                        2, {0.8, 0.8});
                                           return {};
                                         })),
      "");
  EXPECT_EQ(frames, 3);
}

// Sanitizers reserve terabytes of address space, so there only the CPU time is held.
#if defined(__SANITIZE_ADDRESS__)
const RunLimits kTallPicture{0, 120};
#else
const RunLimits kTallPicture{256u << 20, 30};
#endif

TEST_F(RevealTransformed, ATallPictureOfTheMakersIsReadInBandsWithinTheMemoryOfItsWidth) {
  // 25.6 million pixels: held whole, its colours alone would take 102 MB, and what is worked
  // out from them twice that.
  constexpr int kWidth = 1600, kHeight = 16000;
  auto raised = [](int x, int y) { return x >= 300 && x < 1200 && y >= 2000 && y < 9000 ? 1 : 0; };
  writeGreys(folder.path() / "tall-depth.png", kWidth, kHeight,
             [&](int x, int y) { return 255 * raised(x, y); });
  const ToolRun made =
      runTool(kMake, {"--depth", "tall-depth.png", "--seed", "3", "-o", "tall.png"}, folder.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const ToolRun run = runTool(kReveal, {"-o", "out.png", "tall.png"}, folder.path(), kTallPicture);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "out.png: 1600 x 16000, a depth picture, separations 96 to 120, nearest 96 "
            "(wall-eyed, as its notes say); made with seed 3\n");
  // Past what the tests' own reader takes: read as zelvane-reveal reads.
  const std::string out = (folder.path() / "out.png").string();
  const auto facts = tools::reveal::lookAtPicture(out);
  ASSERT_TRUE(facts) << facts.error();
  ASSERT_EQ(reasonOf(tools::reveal::readFrames(out, *facts,
                                               [&](int, const Image& revealed) -> base::Status {
                                                 expectLevels(revealed, raised, 2, {0.8, 0.8});
                                                 return {};
                                               })),
            "");
}

TEST_F(RevealTransformed, PicturesThatHideNothingSaySoAndWhatToTry) {
  std::mt19937 random(9);
  Image noise{800, 600, std::vector<std::uint32_t>(800 * 600)};
  for (std::uint32_t& pixel : noise.pixels) pixel = random() & 0xFFFFFF;
  writeRgbPng(folder.path() / "noise.png", noise);
  writeRgbPng(folder.path() / "desktop.png", desktop(1280, 800, 5));
  writeJpeg(folder.path() / "desktop.jpg", desktop(1280, 800, 6), 80);
  for (const char* name : {"noise.png", "desktop.png", "desktop.jpg"}) {
    SCOPED_TRACE(name);
    const ToolRun run = reveal(name);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("zelvane-reveal: " + std::string(name) +
                                    ": nothing hidden: no strips repeat"))
        << run.err;
    EXPECT_NE(run.err.find("try a crop"), std::string::npos);
    EXPECT_NE(run.err.find("--period P"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.png"));
  }
}

}  // namespace
}  // namespace zelvane::tests
