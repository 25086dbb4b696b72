#pragma once
// Pictures read back from the bytes sent to a terminal.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pc/display.h"

namespace zelvane::tests {

struct DecodedPicture {
  std::string error;  // empty when decoded
  int width = 0;
  int height = 0;
  std::vector<base::Rgb> pixels;
  std::vector<std::uint8_t> indices;  // sixel: the colour register of each pixel
};

struct KittyCommand {
  std::map<std::string, std::string> keys;
  std::string payload;
};
// Every kitty graphics command (ESC _ G ... ESC \) in bytes, in order.
std::vector<KittyCommand> kittyCommands(std::string_view bytes);

// The image that bytes transmit with kitty commands: base64 of a PNG.
DecodedPicture decodeKitty(std::string_view bytes);

// The first sixel picture in bytes, by libsixel. With roundToPc each colour channel within 2
// of a PC level (00, 55, AA, FF) is taken as that level, undoing the percent steps.
DecodedPicture decodeSixel(std::string_view bytes, bool roundToPc);

// What tmux makes of bytes: the contents of its passthrough strings (ESC Ptmux; ... ESC \,
// each ESC inside doubled), which it hands on to the terminal outside, and the rest, which it
// reads itself.
struct ThroughTmux {
  std::string error;   // empty when every passthrough string was well formed and ended
  std::string passed;  // the contents, ESCs single again, in order
  std::string kept;
  std::string inOrder;  // bytes with each passthrough string's contents in its place
};
ThroughTmux throughTmux(std::string_view bytes);

}  // namespace zelvane::tests
