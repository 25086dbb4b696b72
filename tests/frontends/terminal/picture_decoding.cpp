/*
 * Turns bytes meant for a terminal back into pixels, so that tests can compare them with the
 * picture that was encoded. The kitty path splits the bytes into commands, decodes each chunk's
 * base64, joins the results and gives the PNG to libpng; the sixel path cuts out one sequence and
 * leaves its parsing to libsixel. Both report failure through a non-empty error, to be read before
 * the size and pixels. The tmux path stands apart: it takes off one level of wrapping, and its
 * passed text can go through it again when tmux is nested.
 */
#include "tests/frontends/terminal/picture_decoding.h"

#include <png.h>
#include <sixel.h>

#include <cstdlib>

namespace zelvane::tests {

namespace {

// Gathers 6 bits per character and writes a byte once 8 are there; fewer than 8 left at the end
// are dropped. "TWE=" gives 19, 22 and 4, which is 18 bits: the bytes "Ma" and 2 bits unused. An
// empty text is valid and gives an empty string.
std::string fromBase64(std::string_view text, bool& ok) {
  std::string out;
  std::uint32_t value = 0;
  int bits = 0;
  ok = text.size() % 4 == 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= 'A' && c <= 'Z') {
      digit = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      digit = c - '0' + 52;
    } else if (c == '+') {
      digit = 62;
    } else if (c == '/') {
      digit = 63;
    } else if (c == '=' && i + 2 >= text.size()) {
      continue;
    } else {
      ok = false;
      return out;
    }
    // Bits already written out are not masked away: they move up and fall off the unsigned value,
    // and at most 12 bits still matter after this step.
    value = (value << 6) | std::uint32_t(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((value >> bits) & 0xFF);
    }
  }
  return out;
}

// A level does not survive the trip through percent: 0x55 is 85, sent as 33 percent, and 33
// percent of 255 is about 84. Values further off are returned unchanged, so a really wrong colour
// still fails the comparison.
std::uint8_t nearestPcLevel(std::uint8_t value) {
  for (int level : {0x00, 0x55, 0xAA, 0xFF})
    if (std::abs(value - level) <= 2) return std::uint8_t(level);
  return value;
}

}  // namespace

std::vector<KittyCommand> kittyCommands(std::string_view bytes) {
  std::vector<KittyCommand> commands;
  std::size_t at = 0;
  while ((at = bytes.find("\x1b_G", at)) != std::string_view::npos) {
    const std::size_t end = bytes.find("\x1b\\", at);
    // A command without its terminator is dropped and ends the scan; those before it are still
    // returned.
    if (end == std::string_view::npos) break;
    const std::string_view body = bytes.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    // Without a semicolon the position is npos, so the whole body is keys and the payload stays
    // empty.
    const std::string_view keys = body.substr(0, semicolon);
    KittyCommand command;
    if (semicolon != std::string_view::npos) command.payload = body.substr(semicolon + 1);
    std::size_t start = 0;
    while (start < keys.size()) {
      std::size_t comma = keys.find(',', start);
      if (comma == std::string_view::npos) comma = keys.size();
      const std::string_view pair = keys.substr(start, comma - start);
      const std::size_t equals = pair.find('=');
      // A key given twice keeps its last value, and one without '=' gets an empty value.
      command.keys[std::string(pair.substr(0, equals))] =
          equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1));
      start = comma + 1;
    }
    commands.push_back(std::move(command));
    at = end + 2;
  }
  return commands;
}

DecodedPicture decodeKitty(std::string_view bytes) {
  DecodedPicture picture;
  std::string payload;
  bool started = false;
  bool ended = false;
  for (const KittyCommand& command : kittyCommands(bytes)) {
    if (!started) {
      // Commands ahead of the transmission, such as a delete, are passed over. Once started, each
      // command counts as a chunk, as later ones need not repeat a or f.
      if (command.keys.count("a") == 0 || command.keys.at("a") != "T") continue;
      if (command.keys.count("f") == 0 || command.keys.at("f") != "100") {
        picture.error = "not f=100";
        return picture;
      }
      started = true;
    }
    bool ok = false;
    payload += fromBase64(command.payload, ok);
    if (!ok) {
      picture.error = "bad base64 in a chunk";
      return picture;
    }
    // A missing m means the same as m=0, so a picture sent in a single command also ends here.
    if (command.keys.count("m") == 0 || command.keys.at("m") == "0") {
      ended = true;
      break;
    }
  }
  if (!started || !ended) {
    picture.error = "no complete transmission";
    return picture;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, payload.data(), payload.size()) == 0) {
    picture.error = std::string("not a PNG: ") + png.message;
    png_image_free(&png);
    return picture;
  }
  // Must come after the header is read, which sets the format from the file, and before
  // PNG_IMAGE_SIZE, which depends on it: RGB makes 3 bytes per pixel.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
    picture.error = std::string("PNG does not decode: ") + png.message;
    png_image_free(&png);
    return picture;
  }
  picture.width = int(png.width);
  picture.height = int(png.height);
  png_image_free(&png);
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    picture.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return picture;
}

DecodedPicture decodeSixel(std::string_view bytes, bool roundToPc) {
  DecodedPicture picture;
  const std::size_t start = bytes.find("\x1bP");
  // Searching from start skips the terminator of an earlier string. If start is npos, this search
  // fails too.
  const std::size_t end = bytes.find("\x1b\\", start);
  if (start == std::string_view::npos || end == std::string_view::npos) {
    picture.error = "no sixel picture";
    return picture;
  }
  std::string sixel(bytes.substr(start, end + 2 - start));
  sixel_allocator_t* allocator = nullptr;
  if (sixel_allocator_new(&allocator, nullptr, nullptr, nullptr, nullptr) != SIXEL_OK) {
    picture.error = "no allocator";
    return picture;
  }
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int colours = 0;
  const SIXELSTATUS status =
      sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()), int(sixel.size()), &pixels,
                       &picture.width, &picture.height, &palette, &colours, allocator);
  if (SIXEL_FAILED(status)) {
    picture.error = "libsixel refused the picture";
  } else {
    for (int i = 0; i < picture.width * picture.height; ++i) {
      const int index = pixels[i];
      // Checked before the palette is read, which holds 3 bytes for each of the colours. The break
      // still reaches the frees below.
      if (index >= colours) {
        picture.error = "a pixel of an undefined colour register";
        break;
      }
      picture.indices.push_back(std::uint8_t(index));
      base::Rgb colour{palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
      if (roundToPc)
        colour = {nearestPcLevel(colour.r), nearestPcLevel(colour.g), nearestPcLevel(colour.b)};
      picture.pixels.push_back(colour);
    }
  }
  sixel_allocator_free(allocator, pixels);
  sixel_allocator_free(allocator, palette);
  sixel_allocator_unref(allocator);
  return picture;
}

ThroughTmux throughTmux(std::string_view bytes) {
  constexpr std::string_view kStart = "\x1bPtmux;";
  ThroughTmux result;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes.substr(i, kStart.size()) != kStart) {
      result.inOrder += bytes[i];
      result.kept += bytes[i++];
      continue;
    }
    i += kStart.size();
    for (;;) {
      // The terminator takes two bytes, so with fewer than two left the string cannot end
      // properly.
      if (i + 1 >= bytes.size()) {
        result.error = "a passthrough string that does not end";
        return result;
      }
      if (bytes[i] != '\x1b') {
        result.inOrder += bytes[i];
        result.passed += bytes[i++];
      } else if (bytes[i + 1] == '\x1b') {
        result.inOrder += '\x1b';
        result.passed += '\x1b';
        i += 2;
      } else if (bytes[i + 1] == '\\') {
        i += 2;
        break;
      } else {
        result.error = "a single ESC inside a passthrough string";
        return result;
      }
    }
  }
  return result;
}

}  // namespace zelvane::tests
