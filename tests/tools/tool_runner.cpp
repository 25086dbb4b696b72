/*
 * Starts a program in a child process and hands back its exit status and output, and both reads
 * and builds PNG files as raw chunks. runTool sets descriptors, directory and limits between fork
 * and exec, so the caller keeps its own, and reads the two capture files once the child has ended.
 * splitCommandLine makes argument lists in the form runTool takes. readPngHeader walks length,
 * type, data and checksum in the order CraftedPng::chunk writes them; header, pixels and end go
 * through chunk, while raw bypasses it.
 */
#include "tests/tools/tool_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>

#include "tests/harness.h"

namespace zelvane::tests {

namespace {

// Needs four bytes from at onwards; 00 00 01 02 gives 258. The casts come before the shifts so
// that a high first byte never lands in the sign bit of an int.
std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
         std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

}  // namespace

ToolRun runTool(const std::string& executable, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, const RunLimits& limits) {
  // Captured in files outside the folder, so they never show up among its contents.
  char outName[] = "/tmp/zelvane-tool-out-XXXXXX";
  char errName[] = "/tmp/zelvane-tool-err-XXXXXX";
  // mkstemp replaces the XXXXXX in place, so the arrays then hold the real names that readText and
  // unlink use below.
  const int outFd = ::mkstemp(outName);
  const int errFd = ::mkstemp(errName);
  ToolRun run;
  const pid_t child = ::fork();
  if (child == 0) {
    const int nullFd = ::open("/dev/null", O_RDONLY);
    ::dup2(nullFd, 0);
    ::dup2(limits.standardOutput != nullptr ? ::open(limits.standardOutput, O_WRONLY) : outFd, 1);
    ::dup2(errFd, 2);
    // The output file above is opened before this, so a relative standardOutput is looked up from
    // the caller's directory, but a relative executable from folder. Status 126 means the
    // directory could not be entered, 127 that exec failed.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (limits.addressSpaceBytes != 0) {
      const rlimit space{limits.addressSpaceBytes, limits.addressSpaceBytes};
      ::setrlimit(RLIMIT_AS, &space);
    }
    if (limits.fileSizeBytes != 0) {
      // Ignored, the signal leaves the write to fail with EFBIG; the disposition survives exec.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limits.fileSizeBytes, limits.fileSizeBytes};
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
    if (limits.cpuSeconds != 0) {
      const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds};
      ::setrlimit(RLIMIT_CPU, &cpu);
    }
    // execv wants a null-terminated array of mutable pointers. They borrow from executable and
    // arguments, which stay untouched until exec replaces the process.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A failed fork or a child ended by a signal, as at the CPU limit, leaves run.status at -1. The
  // wait also comes before the reading below, so the captured text is complete.
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  ::close(outFd);
  ::close(errFd);
  run.out = readText(outName);
  run.err = readText(errName);
  ::unlink(outName);
  ::unlink(errName);
  return run;
}

std::vector<std::string> splitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word.empty() so that '' still counts as a word: "a '' b" gives three words,
  // the second empty.
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '\'') {
      // Quotes may open inside a word: x'y z' becomes "xy z". An unclosed quote takes the rest of
      // the line, blanks included, into one word.
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

PngHeader readPngHeader(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = readBytes(path);
  PngHeader header;
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 33 bytes are the signature (8) and a whole IHDR chunk: length 4, type 4, data 13, checksum 4.
  if (bytes.size() < 33 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
    return header;
  // 12 bytes are the smallest chunk, one without data: length, type and checksum.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = bigEndian(bytes, at);
    const std::string type(bytes.begin() + std::ptrdiff_t(at + 4),
                           bytes.begin() + std::ptrdiff_t(at + 8));
    const std::size_t data = at + 8;
    // A chunk that claims more than the file holds ends the walk with valid still false, though
    // fields read earlier stay filled in.
    if (data + length + 4 > bytes.size()) return header;
    if (type == "IHDR") {
      header.width = int(bigEndian(bytes, data));
      header.height = int(bigEndian(bytes, data + 4));
      header.bitDepth = bytes[data + 8];
      header.colourType = bytes[data + 9];
    } else if (type == "PLTE") {
      // An incomplete last entry is dropped: a length of 7 gives two colours and ignores the
      // seventh byte.
      for (std::size_t i = 0; i + 2 < length; i += 3)
        header.palette.push_back({bytes[data + i], bytes[data + i + 1], bytes[data + i + 2]});
    } else if (type == "IEND") {
      // Only reaching IEND can make the header valid, and a file without IHDR still has width 0
      // here.
      header.valid = header.width > 0;
      return header;
    }
    // Steps over the checksum without comparing it.
    at = data + length + 4;
  }
  return header;
}

namespace {

void putBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(value >> shift));
}

}  // namespace

CraftedPng::CraftedPng() : bytes_{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'} {}

CraftedPng& CraftedPng::chunk(const std::string& type, const std::vector<std::uint8_t>& data) {
  putBigEndian(bytes_, std::uint32_t(data.size()));
  // Marks the type, just after the length, because a PNG checksum covers type and data but not the
  // length.
  const std::size_t start = bytes_.size();
  bytes_.insert(bytes_.end(), type.begin(), type.end());
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  putBigEndian(bytes_,
               std::uint32_t(::crc32(0, bytes_.data() + start, uInt(bytes_.size() - start))));
  return *this;
}

CraftedPng& CraftedPng::header(std::uint32_t width, std::uint32_t height, std::uint8_t colourType) {
  std::vector<std::uint8_t> data;
  putBigEndian(data, width);
  putBigEndian(data, height);
  // Bit depth 8, the colour type, then zero for compression, filter and interlace: with the two
  // sizes, the 13 bytes of an IHDR.
  data.insert(data.end(), {8, colourType, 0, 0, 0});
  return chunk("IHDR", data);
}

CraftedPng& CraftedPng::pixels(const std::vector<std::uint8_t>& rows) {
  return chunk("IDAT", deflated(rows));
}

CraftedPng& CraftedPng::end() {
  return chunk("IEND", {});
}

CraftedPng& CraftedPng::raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& bytes) {
  // compressBound gives the worst case as the capacity; compress2 then overwrites size with the
  // length really used, to which out is trimmed.
  uLongf size = ::compressBound(uLong(bytes.size()));
  std::vector<std::uint8_t> out(size);
  ::compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 9);
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> deflatedWithZeros(const std::vector<std::uint8_t>& bytes,
                                            int mebibytesOfZeros) {
  z_stream stream{};
  ::deflateInit(&stream, 9);
  std::vector<std::uint8_t> out;
  // Each piece ends on a byte, so a MiB of zeros after zeros deflates to the same bytes
  // wherever it stands: made once, it is repeated.
  const auto piece = [&](const std::vector<std::uint8_t>& in, int flush) {
    // deflate is called once per piece, without a loop, so the buffer must hold the whole result;
    // the flush adds bytes of its own to the compressed data.
    std::vector<std::uint8_t> made(::deflateBound(&stream, uLong(in.size())) + 64);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = made.data();
    stream.avail_out = uInt(made.size());
    ::deflate(&stream, flush);
    made.resize(made.size() - stream.avail_out);
    return made;
  };
  const std::vector<std::uint8_t> zeros(std::size_t(1) << 20, 0);
  const std::vector<std::uint8_t> head = piece(bytes, Z_SYNC_FLUSH);
  out.insert(out.end(), head.begin(), head.end());
  if (mebibytesOfZeros > 0) {
    const std::vector<std::uint8_t> first = piece(zeros, Z_SYNC_FLUSH);
    out.insert(out.end(), first.begin(), first.end());
  }
  if (mebibytesOfZeros > 1) {
    // Made separately from first, whose preceding data was bytes rather than zeros. For 5 MiB,
    // first goes in once and again four times.
    const std::vector<std::uint8_t> again = piece(zeros, Z_SYNC_FLUSH);
    for (int i = 1; i < mebibytesOfZeros; ++i) out.insert(out.end(), again.begin(), again.end());
  }
  const std::vector<std::uint8_t> tail = piece({}, Z_FINISH);
  out.insert(out.end(), tail.begin(), tail.end());
  ::deflateEnd(&stream);
  return out;
}

}  // namespace zelvane::tests
