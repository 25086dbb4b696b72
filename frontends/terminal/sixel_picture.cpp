#include "frontends/terminal/sixel_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelvane::frontends::terminal {

namespace {

constexpr int kBandRows = 6;

int percent(std::uint8_t value) {
  return (value * 100 + 127) / 255;
}

void appendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(std::size_t(count), sixel);
  }
}

}  // namespace

std::string sixelPicture(const base::IndexedImage& image) {
  const int colours = int(image.palette.size());
  const std::size_t width = std::size_t(image.width);
  std::vector<bool> used(std::size_t(std::max(colours, 1)));
  for (const std::uint8_t index : image.pixels)
    if (index < colours) used[index] = true;

  // Square pixels; a pixel a colour's sixels leave at 0 keeps the colour it has.
  std::string out =
      "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ';' + std::to_string(image.height);
  for (int i = 0; i < colours; ++i) {
    if (!used[i]) continue;
    const base::Rgb& c = image.palette[i];
    out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(c.r)) + ';' +
           std::to_string(percent(c.g)) + ';' + std::to_string(percent(c.b));
  }

  // Each band's most common colour is drawn over the whole band first, in one run; the
  // others then only where they are. A picture of dots on black sends one pattern a band.
  std::vector<std::uint8_t> bits(std::size_t(std::max(colours, 1)) * width);
  std::vector<std::size_t> count(std::size_t(std::max(colours, 1)));
  for (int top = 0; top < image.height; top += kBandRows) {
    const int rows = std::min(kBandRows, image.height - top);
    std::fill(bits.begin(), bits.end(), std::uint8_t{0});
    std::fill(count.begin(), count.end(), std::size_t{0});
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* row = image.pixels.data() + std::size_t(top + r) * width;
      for (std::size_t x = 0; x < width; ++x) {
        if (row[x] >= colours) continue;
        bits[std::size_t(row[x]) * width + x] |= std::uint8_t(1 << r);
        ++count[row[x]];
      }
    }
    const int base = int(std::max_element(count.begin(), count.end()) - count.begin());
    out += '#' + std::to_string(base);
    appendRun(out, char(63 + (1 << rows) - 1), int(width));
    for (int colour = 0; colour < colours; ++colour) {
      if (colour == base || count[colour] == 0) continue;
      const std::uint8_t* line = bits.data() + std::size_t(colour) * width;
      // A line's trailing empty columns need not be sent.
      std::size_t end = width;
      while (end > 0 && line[end - 1] == 0) --end;
      out += "$#" + std::to_string(colour);
      for (std::size_t x = 0; x < end;) {
        std::size_t run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        appendRun(out, char(63 + line[x]), int(run));
        x += run;
      }
    }
    if (top + kBandRows < image.height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace zelvane::frontends::terminal
