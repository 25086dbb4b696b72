/*
 * Encodes an indexed image as one sixel string: a header, the palette as colour registers, then
 * the picture in bands of six rows. A band is drawn once for each colour it uses, one pass over
 * another, with a column's rows of that colour packed into one character. Runs of equal columns
 * are shortened by appendRun.
 */
#include "platform/terminal/sixel_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelvane::platform::terminal {

namespace {

constexpr int kBandRows = 6;

// Sixel colours run from 0 to 100; adding 127 rounds to the nearest, so 128 gives 12927 / 255 = 50
// and 255 gives 100.
int percent(std::uint8_t value) {
  return (value * 100 + 127) / 255;
}

void appendRun(std::string& out, char sixel, int count) {
  // A repeat takes at least three characters, such as "!4~", so it saves only from four on.
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(std::size_t(count), sixel);
  }
}

}  // namespace

std::string sixelPicture(const IndexedImage& image) {
  const int colours = int(image.palette.size());
  // Square pixels, and pixels not drawn keep their colour (all are drawn).
  std::string out =
      "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ';' + std::to_string(image.height);
  for (int i = 0; i < colours; ++i) {
    const Rgb& c = image.palette[i];
    out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(c.r)) + ';' +
           std::to_string(percent(c.g)) + ';' + std::to_string(percent(c.b));
  }
  std::vector<std::uint8_t> bits(std::size_t(image.width));
  std::vector<bool> used(std::size_t(std::max(colours, 1)));
  for (int top = 0; top < image.height; top += kBandRows) {
    const int rows = std::min(kBandRows, image.height - top);
    std::fill(used.begin(), used.end(), false);
    for (int r = 0; r < rows; ++r)
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t index = image.pixels[std::size_t(top + r) * image.width + x];
        if (index < colours) used[index] = true;
      }
    bool firstColour = true;
    for (int colour = 0; colour < colours; ++colour) {
      if (!used[colour]) continue;
      for (int x = 0; x < image.width; ++x) {
        std::uint8_t b = 0;
        for (int r = 0; r < rows; ++r)
          if (image.pixels[std::size_t(top + r) * image.width + x] == colour) b |= 1 << r;
        bits[x] = b;
      }
      // A line's trailing empty columns need not be sent.
      int end = image.width;
      while (end > 0 && bits[end - 1] == 0) --end;
      // "$" goes back to the band's left edge, so the next colour is laid over the same rows.
      if (!firstColour) out += '$';
      firstColour = false;
      out += '#' + std::to_string(colour);
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[x + run] == bits[x]) ++run;
        // Bit 0 is the top row: rows 0 and 2 set give 5, and 63 + 5 is "D".
        appendRun(out, char(63 + bits[x]), run);
        x += run;
      }
    }
    if (top + kBandRows < image.height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace zelvane::platform::terminal
