/*
 * Turns an indexed image into the escape strings that make the terminal show it. The image becomes
 * a PNG, the PNG becomes base64, and that text is cut into chunks that each travel in a string of
 * their own. The first chunk alone carries the keys for the whole picture, and m=1 or m=0 says
 * whether more follow, so the strings must reach the terminal in order.
 */
#include "frontends/terminal/kitty_picture.h"

#include "files/png/png_write.h"

#include <cstdint>
#include <vector>

namespace zelvane::frontends::terminal {

namespace {

// A multiple of four, so a cut never splits a base64 group of four digits.
constexpr std::size_t kChunkBytes = 4096;

std::string base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes are left over: missing bits count as zero and '=' fills the group, so the
  // single byte 0x4D gives "TQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const std::uint32_t v = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string kittyPicture(const base::IndexedImage& image) {
  // A palette PNG, a bit a pixel where RGB takes twenty-four, and compressed: these bytes
  // cross the terminal's line.
  std::vector<std::uint8_t> png;
  files::png::PngOptions options;
  options.level = 1;
  if (!files::png::encodePng(image, options, png)) return {};
  const std::string payload = base64(png);

  std::string out;
  out.reserve(payload.size() + (payload.size() / kChunkBytes + 1) * 32);
  // A payload of 5000 digits goes as 4096 with m=1 and 904 with m=0; one of exactly 4096 is a
  // single, last chunk.
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kChunkBytes) {
    const bool last = at + kChunkBytes >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=100,i=" + std::to_string(kKittyImageId) + ",q=2,C=1,";
    }
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, kChunkBytes);
    out += "\x1b\\";
  }
  return out;
}

std::string kittyDeleteAll() {
  return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

}  // namespace zelvane::frontends::terminal
