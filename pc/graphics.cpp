#include "pc/graphics.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "files/regular_file.h"
#include "pc/adapter_modes.h"
#include "pc/font8x8.h"
#include "pc/front_end.h"

namespace zelvane {

using pc::Adapter;
using pc::display;
using pc::GraphicsState;

namespace {

constexpr int kNoBuiltin = -1;

// What autodetection opens for each adapter.
struct AdapterMode {
  Adapter adapter;
  int driver;   // the number initgraph gives back
  int builtin;  // index into BuiltinDriver, or kNoBuiltin
  const char* fileName;
  int mode;
  int width;
  int height;
  int maxColour;
};

constexpr int builtinIndex(BuiltinDriver driver) {
  return static_cast<int>(driver);
}

constexpr AdapterMode kAdapterModes[] = {
    {Adapter::CGA, CGA, builtinIndex(BuiltinDriver::CGA), "CGA", 4, 640, 200, 1},
    {Adapter::MCGA, MCGA, builtinIndex(BuiltinDriver::CGA), "CGA", 5, 640, 480, 1},
    {Adapter::EGAMono, EGAMONO, builtinIndex(BuiltinDriver::EGAVGA), "EGAVGA", 3, 640, 350, 3},
    {Adapter::EGA64, EGA64, builtinIndex(BuiltinDriver::EGAVGA), "EGAVGA", 0, 640, 200, 15},
    {Adapter::VGA, VGA, builtinIndex(BuiltinDriver::EGAVGA), "EGAVGA", 2, 640, 480, 15},
    {Adapter::EGA, EGA, builtinIndex(BuiltinDriver::EGAVGA), "EGAVGA", 1, 640, 350, 15},
    {Adapter::Hercules, HERCMONO, builtinIndex(BuiltinDriver::HERC), "HERC", 0, 720, 348, 1},
    // The 3270 PC's driver is never built in: its mode comes from PC3270.BGI.
    {Adapter::PC3270, PC3270, kNoBuiltin, "PC3270", 0, 0, 0, 0},
};

const AdapterMode* findByAdapter(Adapter adapter) {
  for (const AdapterMode& row : kAdapterModes)
    if (row.adapter == adapter) return &row;
  return nullptr;
}

const AdapterMode* findByDriver(int driver, int mode) {
  for (const AdapterMode& row : kAdapterModes)
    if (row.driver == driver && row.mode == mode) return &row;
  return nullptr;
}

}  // namespace

std::optional<pc::ModeSize> pc::detectedModeSize(Adapter adapter) {
  const AdapterMode* row = findByAdapter(adapter);
  if (row == nullptr || row->width == 0) return std::nullopt;
  return ModeSize{row->width, row->height};
}

namespace {

// The driver file named in the messages of codes -3 and -4.
std::string driverFileName;
std::string errorMessage;

// Looks for a driver that is not built in; we cannot run any driver file, so a file that is
// there and readable is still refused as invalid. A folder is there but cannot be read; a pipe
// or a device is no driver file at all, and a pipe would hang the open.
int loadDriverFile(const char* path, const char* name) {
  driverFileName = std::string(name) + ".BGI";
  std::string full = (path == nullptr || *path == '\0') ? driverFileName
                                                        : std::string(path) + "/" + driverFileName;
  const base::Result<int> opened = files::openRegularFile(full);
  if (!opened) return errno == EACCES || errno == EISDIR ? grIOerror : grFileNotFound;
  const int fd = *opened;
  char header[16];
  const bool failed = ::read(fd, header, sizeof header) < 0;
  ::close(fd);
  if (failed) return grIOerror;
  return grInvalidDriver;
}

bool onScreen(const GraphicsState& g, int x, int y) {
  // Unsigned, a negative coordinate is past the far edge: one compare an axis.
  return unsigned(x) < unsigned(g.width) && unsigned(y) < unsigned(g.height) && g.open;
}

void setPixel(GraphicsState& g, int x, int y, int colour) {
  if (onScreen(g, x, y)) g.pixels[std::size_t(y) * g.width + x] = pc::Pixel(colour & g.maxColour);
}

// The row and the edges are checked once; what is left is one run of pixels.
void fillSpan(GraphicsState& g, int left, int right, int y, int colour) {
  if (!g.open || y < 0 || y >= g.height) return;
  left = std::max(left, 0);
  right = std::min(right, g.width - 1);
  if (left > right) return;
  std::fill_n(g.pixels.data() + std::size_t(y) * std::size_t(g.width) + std::size_t(left),
              right - left + 1, pc::Pixel(colour & g.maxColour));
}

int fillColourOf(const GraphicsState& g) {
  return g.fillPattern == EMPTY_FILL ? 0 : g.fillColour;
}

// Fresh memory faults in a page at a time, at a few microseconds a page under a hypervisor:
// asked for whole in one call, a framebuffer's seventy-five pages cost half of that.
void prefault([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = std::uintptr_t(start) & ~(page - 1);
  const std::uintptr_t end = std::uintptr_t(start) + bytes;
  // Older kernels refuse the advice; the pages then fault in as the zeros are written.
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
}

// lround for what is not negative: the fraction v - whole is exact, so halves go up as
// lround sends them, without the maths library a process would have to load for it.
int nearestWhole(double v) {
  const int whole = int(v);
  return whole + (v - whole >= 0.5 ? 1 : 0);
}

}  // namespace

int registerbgidriver(BuiltinDriver driver) {
  GraphicsState& g = display().graphics;
  g.registered[builtinIndex(driver)] = true;
  ++g.registrations;
  return builtinIndex(driver) + 1;
}

void initgraph(int* driver, int* mode, const char* path) {
  GraphicsState& g = display().graphics;
  const AdapterMode* row = nullptr;
  if (*driver == DETECT) {
    ++g.detections;
    const Adapter found = pc::frontEnd().probeAdapter();
    row = findByAdapter(found);
    if (row == nullptr) {
      g.result = grNotDetected;
      *driver = grNotDetected;
      return;
    }
  } else {
    row = findByDriver(*driver, *mode);
    if (row == nullptr) {
      g.result = grNotDetected;
      *driver = grNotDetected;
      return;
    }
  }
  if (row->builtin == kNoBuiltin || !g.registered[row->builtin]) {
    g.result = loadDriverFile(path, row->fileName);
    *driver = g.result;
    return;
  }
  try {
    const std::size_t count = std::size_t(row->width) * row->height;
    if (g.pixels.capacity() < count) {
      g.pixels.clear();
      g.pixels.reserve(count);
      prefault(g.pixels.data(), count);
    }
    g.pixels.assign(count, pc::Pixel{0});
  } catch (const std::bad_alloc&) {
    g.result = grNoLoadMem;
    *driver = g.result;
    return;
  }
  g.open = true;
  g.adapter = row->adapter;
  g.driver = *driver = row->driver;
  g.mode = *mode = row->mode;
  g.width = row->width;
  g.height = row->height;
  g.maxColour = row->maxColour;
  g.drawColour = g.maxColour;
  g.fillColour = g.maxColour;
  g.fillPattern = SOLID_FILL;
  g.result = grOk;
  pc::frontEnd().graphicsChanged();
}

int graphresult() {
  GraphicsState& g = display().graphics;
  const int code = g.result;
  g.result = grOk;
  return code;
}

const char* grapherrormsg(int code) {
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics not initialized";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      errorMessage = "Device driver file not found (" + driverFileName + ")";
      return errorMessage.c_str();
    case grInvalidDriver:
      errorMessage = "Invalid device driver file (" + driverFileName + ")";
      return errorMessage.c_str();
    case grNoLoadMem:
      return "Not enough memory to load driver";
    case grIOerror:
      return "Graphics I/O error";
    default:
      // A driver's own status, as the unsigned 16-bit number it reported.
      errorMessage = "Graphics error (" + std::to_string(static_cast<std::uint16_t>(code)) + ")";
      return errorMessage.c_str();
  }
}

void closegraph() {
  GraphicsState& g = display().graphics;
  if (!g.open) return;
  g.open = false;
  // The memory stays for the next picture: a fresh framebuffer faults in page by page.
  g.pixels.clear();
  pc::frontEnd().graphicsChanged();
}

int getmaxx() {
  return display().graphics.width - 1;
}
int getmaxy() {
  return display().graphics.height - 1;
}
int getmaxcolor() {
  return display().graphics.maxColour;
}

void setcolor(int colour) {
  display().graphics.drawColour = colour;
}

void setfillstyle(int pattern, int colour) {
  GraphicsState& g = display().graphics;
  g.fillPattern = pattern;
  g.fillColour = colour;
}

void bar(int left, int top, int right, int bottom) {
  GraphicsState& g = display().graphics;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int colour = fillColourOf(g);
  for (int y = std::max(top, 0); y <= std::min(bottom, g.height - 1); ++y)
    fillSpan(g, left, right, y, colour);
}

void fillellipse(int x, int y, int xRadius, int yRadius) {
  GraphicsState& g = display().graphics;
  xRadius = std::abs(xRadius);
  yRadius = std::abs(yRadius);
  const int fill = fillColourOf(g);
  for (int dy = -yRadius; dy <= yRadius; ++dy) {
    // Half width of the row, rounded to the nearest pixel.
    const double t = yRadius == 0 ? 0.0 : double(dy) / yRadius;
    const int half = nearestWhole(xRadius * std::sqrt(std::max(0.0, 1.0 - t * t)));
    fillSpan(g, x - half, x + half, y + dy, fill);
    setPixel(g, x - half, y + dy, g.drawColour);
    setPixel(g, x + half, y + dy, g.drawColour);
  }
}

void outtextxy(int x, int y, const char* text) {
  GraphicsState& g = display().graphics;
  for (int column = x; *text != '\0'; ++text, column += 8) {
    const auto& rows = pc::glyph8x8(static_cast<unsigned char>(*text));
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (rows[r] & (0x80 >> c)) setPixel(g, column + c, y + r, g.drawColour);
  }
}

}  // namespace zelvane
