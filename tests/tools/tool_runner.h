#pragma once
// Runs the real tool executables and reads back the PNG files they write.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display.h"

namespace zelvane::testing {

struct ToolRun {
  int status = -1;  // the exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs executable with arguments in folder, standard input empty.
ToolRun runTool(const std::string& executable, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder);

// Splits "--a b  c" at blanks; "''" is an empty argument and '...' keeps blanks, so a row of
// a table reads as the command line a user would type.
std::vector<std::string> splitCommandLine(const std::string& line);

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);

// The header and palette of a PNG file, read from its chunks as they are stored.
struct PngHeader {
  bool valid = false;
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = 0;  // 3: indexed
  std::vector<platform::Rgb> palette;
};
PngHeader readPngHeader(const std::filesystem::path& path);

}  // namespace zelvane::testing
