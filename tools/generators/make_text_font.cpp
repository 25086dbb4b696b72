// Build tool: writes the text screen's 8 x 16 font, one unifont glyph for each code page 437
// code, as an initialiser list to include.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "files/atomic_file.h"
#include "pc/cp437.h"

namespace {

bool isHexDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  using zelvane::pc::cp437ToUnicode;
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " UNIFONT.HEX OUTPUT.inc\n";
    return 2;
  }
  std::ifstream hex(argv[1]);
  if (!hex) {
    std::cerr << argv[0] << ": cannot read " << argv[1] << " (Debian package unifont)\n";
    return 1;
  }
  std::map<char32_t, std::string> wanted;
  for (int code = 0; code < 256; ++code) wanted[cp437ToUnicode(static_cast<unsigned char>(code))];

  std::string line;
  while (std::getline(hex, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string point = line.substr(0, colon);
    std::string bits = line.substr(colon + 1);
    if (!bits.empty() && bits.back() == '\r') bits.pop_back();
    if (!isHexDigits(point) || !isHexDigits(bits)) continue;
    const auto found = wanted.find(static_cast<char32_t>(std::stoul(point, nullptr, 16)));
    if (found != wanted.end()) found->second = bits;
  }

  std::string out = "// Made by make_text_font.cpp from " + std::string(argv[1]) + ".\n";
  for (int code = 0; code < 256; ++code) {
    const char32_t point = cp437ToUnicode(static_cast<unsigned char>(code));
    const std::string& bits = wanted[point];
    char name[32];
    std::snprintf(name, sizeof name, "U+%04X (code %d)", unsigned(point), code);
    if (bits.empty()) {
      std::cerr << argv[0] << ": " << argv[1] << " has no glyph for " << name << "\n";
      return 1;
    }
    // 32 digits is an 8 x 16 glyph; 64 would be a wide one, which a text cell cannot hold.
    if (bits.size() != 32) {
      std::cerr << argv[0] << ": the glyph for " << name << " is not 8 x 16\n";
      return 1;
    }
    out += "{{";
    for (int row = 0; row < 16; ++row) {
      out += (row == 0 ? "0x" : ", 0x") + bits.substr(std::size_t(row) * 2, 2);
    }
    out += "}},  // " + std::string(name) + "\n";
  }

  // Whole or not at all, so a failed run never leaves a partial font for the next build.
  const auto written = zelvane::files::writeFileAtomically(
      argv[2], {reinterpret_cast<const std::uint8_t*>(out.data()), out.size()});
  if (!written) {
    std::cerr << argv[0] << ": " << written.error() << "\n";
    return 1;
  }
  return 0;
}
