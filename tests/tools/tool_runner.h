#pragma once
// Runs the real tool executables and reads back the PNG files they write.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/display.h"

namespace zelvane::tests {

struct ToolRun {
  int status = -1;  // the exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// What a run may take; past these the system ends it, and it did not exit normally. Zero is
// no limit.
struct RunLimits {
  std::uint64_t addressSpaceBytes = 0;
  unsigned cpuSeconds = 0;
  // A write past this fails (EFBIG), as on a full disk; the run is not ended for it.
  std::uint64_t fileSizeBytes = 0;
  // Standard output goes to this file (/dev/full, say) instead of being captured.
  const char* standardOutput = nullptr;
};

// Runs executable with arguments in folder, standard input empty.
ToolRun runTool(const std::string& executable, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, const RunLimits& limits = {});

// Splits "--a b  c" at blanks; "''" is an empty argument and '...' keeps blanks, so a row of
// a table reads as the command line a user would type.
std::vector<std::string> splitCommandLine(const std::string& line);

// The header and palette of a PNG file, read from its chunks as they are stored.
struct PngHeader {
  bool valid = false;
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = 0;  // 3: indexed
  std::vector<base::Rgb> palette;
};
PngHeader readPngHeader(const std::filesystem::path& path);

// A PNG file made chunk by chunk with right check sums, whatever the chunks say.
class CraftedPng {
 public:
  CraftedPng();
  CraftedPng& chunk(const std::string& type, const std::vector<std::uint8_t>& data);
  // IHDR: 8-bit RGB unless told otherwise.
  CraftedPng& header(std::uint32_t width, std::uint32_t height, std::uint8_t colourType = 2);
  // IDAT of rows already filtered (a filter byte, then the row).
  CraftedPng& pixels(const std::vector<std::uint8_t>& rows);
  CraftedPng& end();
  // Bytes as they are, for a chunk that lies about its length.
  CraftedPng& raw(const std::vector<std::uint8_t>& bytes);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& bytes);
// A zlib stream of bytes and then that many MiB of zeros, a thousandth of that in size: a
// picture's pixels with a stream past them that would take long to inflate.
std::vector<std::uint8_t> deflatedWithZeros(const std::vector<std::uint8_t>& bytes,
                                            int mebibytesOfZeros);

}  // namespace zelvane::tests
