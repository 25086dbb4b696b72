/*
 * Reads a JPEG, a PNG or an animated PNG into frames of 0xRRGGBB pixels. lookAtPicture comes
 * first: it tells the kind and gathers what the headers say of size, frames and delay without
 * decoding pixels. readFrames then picks a decoder by that kind and hands the frames to the
 * caller's visitor. A JPEG goes through libjpeg and a still PNG through readPng, while an
 * animation is split into chunks, each frame is rebuilt as a small PNG for libpng to decode, and
 * the result is laid on a canvas kept from frame to frame.
 */
#include "tools/reveal/picture_read.h"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// After the C library's headers: jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "files/regular_file.h"

namespace zelvane::tools::reveal {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// An animation's frames, at most: more than any maker writes, few enough to refuse a file that
// states millions before reading them.
constexpr std::uint32_t kMostFrames = 100000;

// Needs four readable bytes at p: 00 00 01 2C gives 300.
std::uint32_t bigEndian(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// The whole of a regular file, up to `most` bytes.
base::Result<std::vector<std::uint8_t>> readWhole(const std::string& path, std::size_t most) {
  const base::Result<int> opened = files::openRegularFile(path);
  if (!opened) return base::failure(path + ": " + opened.error());
  const int fd = *opened;
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The reason is copied before close, which may change errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      return base::failure(path + ": " + why);
    }
    if (got == 0) break;
    // Tested before the block is added, and on bytes really read, so a file that grows meanwhile
    // is still held to the limit.
    if (bytes.size() + std::size_t(got) > most) {
      ::close(fd);
      return base::failure(path + ": larger than a picture may be");
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  ::close(fd);
  return bytes;
}

// The first bytes of a file, for telling what it is.
base::Result<std::vector<std::uint8_t>> readStart(const std::string& path, std::size_t count) {
  const base::Result<int> opened = files::openRegularFile(path);
  if (!opened) return base::failure(path + ": " + opened.error());
  std::vector<std::uint8_t> bytes(count);
  std::size_t have = 0;
  while (have < count) {
    const ssize_t got = ::read(*opened, bytes.data() + have, count - have);
    if (got < 0 && errno == EINTR) continue;
    // An error ends the loop as the file's end does. The result is cut to what was read, so
    // callers must look at its size.
    if (got <= 0) break;
    have += std::size_t(got);
  }
  ::close(*opened);
  bytes.resize(have);
  return bytes;
}

bool isJpeg(const std::vector<std::uint8_t>& start) {
  return start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}
bool isPng(const std::vector<std::uint8_t>& start) {
  return start.size() >= 8 && std::memcmp(start.data(), kPngSignature, 8) == 0;
}

base::Status checkSize(std::uint64_t width, std::uint64_t height) {
  const files::png::PngLimits& limits = kRevealLimits;
  if (width == 0 || height == 0) return base::failure("the picture has no size");
  if (width > std::uint64_t(limits.maxSide) || height > std::uint64_t(limits.maxSide) ||
      width * height > std::uint64_t(limits.maxPixels))
    return base::failure(std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, larger than a picture may be (at most " +
                         std::to_string(limits.maxSide) + " a side and " +
                         std::to_string(limits.maxPixels) + " in all)");
  return {};
}

// ---- JPEG

struct JpegFailure {
  // Must stay the first member: libjpeg knows the address of manager, and jpegFailed casts it back
  // to the whole JpegFailure.
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's error_exit must not return, so this jumps back into decodeJpeg. The message is kept in
// the struct, which lives in that function's frame.
void jpegFailed(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->back, 1);
}
void jpegQuiet(j_common_ptr, int) {}

// Decodes bytes; with `pixels` null only the header is read. Nothing with a destructor lives
// between the setjmp and the calls that may jump back to it.
base::Status decodeJpeg(const std::vector<std::uint8_t>& bytes, int& width, int& height,
                        base::RgbImage* picture, std::vector<std::uint8_t>& row) {
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpegFailed;
  failure.manager.emit_message = jpegQuiet;
  // Set before the first libjpeg call that can fail. It gives 0 at first and 1 after a jump, when
  // destroying info frees what libjpeg had allocated.
  if (setjmp(failure.back)) {
    jpeg_destroy_decompress(&info);
    return base::failure(std::string("not a JPEG picture we can read: ") + failure.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  width = int(info.image_width);
  height = int(info.image_height);
  // Three cases leave before any pixels are allocated: a size out of bounds, a header-only look,
  // and CMYK. A header-only look at a good size ends in success, with width and height filled in.
  if (!checkSize(info.image_width, info.image_height) || picture == nullptr ||
      info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    jpeg_destroy_decompress(&info);
    if (cmyk) return base::failure("a CMYK JPEG, which is for printing; save it as RGB");
    return checkSize(std::uint64_t(width), std::uint64_t(height));
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  picture->width = width;
  picture->height = height;
  picture->pixels.resize(std::size_t(width) * height);
  // The row is the caller's because a jump out of jpeg_read_scanlines would skip the destructor of
  // a vector made here.
  row.resize(std::size_t(width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    const unsigned y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    std::uint32_t* out = picture->pixels.data() + std::size_t(y) * width;
    for (int x = 0; x < width; ++x)
      out[x] =
          std::uint32_t(row[3 * x]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return {};
}

// ---- APNG

struct Chunk {
  std::string type;
  // Points into the file's bytes, which must outlive the chunk.
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
};

base::Result<std::vector<Chunk>> chunksOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  // The 12 bytes are the length, type and checksum around a chunk's data. This test keeps the
  // subtraction below from wrapping: with 20 bytes left, a length above 8 is refused.
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = bigEndian(&bytes[at]);
    if (length > bytes.size() - at - 12) return base::failure("a chunk runs past the file's end");
    Chunk chunk{std::string(reinterpret_cast<const char*>(&bytes[at + 4]), 4), &bytes[at + 8],
                length};
    const std::uint32_t sum = std::uint32_t(crc32(0, &bytes[at + 4], uInt(length + 4)));
    if (sum != bigEndian(&bytes[at + 8 + length]))
      return base::failure("the " + chunk.type + " chunk is damaged");
    at += 12 + length;
    chunks.push_back(chunk);
    if (chunk.type == "IEND") break;
  }
  // With 13 bytes assured here, decodeFrame and readAnimation read the header without testing its
  // length.
  if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().length != 13)
    return base::failure("not a PNG file: no header");
  return chunks;
}

void appendChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
                 std::uint32_t length) {
  putBigEndian(out, length);
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (length > 0) out.insert(out.end(), data, data + length);
  putBigEndian(out, std::uint32_t(crc32(0, &out[typeAt], uInt(length + 4))));
}

struct FrameControl {
  std::uint32_t width = 0, height = 0, x = 0, y = 0;
  int delayMs = 100;
  std::uint8_t dispose = 0, blend = 0;
};

// Needs 26 bytes at chunk.data, which both callers test first. Bytes 0 to 3 hold the sequence
// number and are passed over.
FrameControl frameControl(const Chunk& chunk) {
  const std::uint8_t* d = chunk.data;
  FrameControl f;
  f.width = bigEndian(d + 4);
  f.height = bigEndian(d + 8);
  f.x = bigEndian(d + 12);
  f.y = bigEndian(d + 16);
  const int numerator = d[20] << 8 | d[21];
  // A denominator of 0 counts as 100, as APNG has it: 5/0 is 50 ms, and 1/25 is 40 ms.
  const int denominator = (d[22] << 8 | d[23]) == 0 ? 100 : (d[22] << 8 | d[23]);
  f.delayMs = numerator * 1000 / denominator;
  f.dispose = d[24];
  f.blend = d[25];
  return f;
}

// One frame's pixels as 0xAARRGGBB: a PNG of its own made of the file's header at the frame's
// size, the chunks that say how to read colours, and the frame's data.
base::Status decodeFrame(const std::vector<Chunk>& chunks, const FrameControl& control,
                         const std::vector<std::pair<const std::uint8_t*, std::uint32_t>>& data,
                         std::vector<std::uint32_t>& rgba) {
  std::vector<std::uint8_t> png(kPngSignature, kPngSignature + 8);
  std::uint8_t header[13];
  std::memcpy(header, chunks.front().data, 13);
  // The first eight header bytes are the size, replaced here by the frame's own. The other five,
  // such as bit depth and colour type, stay the file's, since the frame's data is coded with them.
  for (int i = 0; i < 4; ++i) {
    header[i] = std::uint8_t(control.width >> (24 - 8 * i));
    header[4 + i] = std::uint8_t(control.height >> (24 - 8 * i));
  }
  appendChunk(png, "IHDR", header, 13);
  for (const Chunk& chunk : chunks)
    if (chunk.type == "PLTE" || chunk.type == "tRNS" || chunk.type == "gAMA" ||
        chunk.type == "sRGB" || chunk.type == "cHRM" || chunk.type == "sBIT")
      appendChunk(png, chunk.type.c_str(), chunk.data, chunk.length);
  for (const auto& [bytes, length] : data) appendChunk(png, "IDAT", bytes, length);
  appendChunk(png, "IEND", nullptr, 0);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
    const std::string why = image.message;
    png_image_free(&image);
    return base::failure(why);
  }
  // B, G, R, A in memory is 0xAARRGGBB when read as a little-endian 32-bit number.
  image.format = PNG_FORMAT_BGRA;
  rgba.resize(std::size_t(control.width) * control.height);
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
    const std::string why = image.message;
    png_image_free(&image);
    return base::failure(why);
  }
  return {};
}

base::Status readAnimation(const std::string& path, const FrameVisit& visit) {
  const auto bytes = readWhole(path, std::size_t(1) << 31);
  if (!bytes) return base::failure(bytes.error());
  const auto chunks = chunksOf(*bytes);
  if (!chunks) return base::failure(path + ": " + chunks.error());
  const int width = int(bigEndian(chunks->front().data));
  const int height = int(bigEndian(chunks->front().data + 4));
  // Cast back to unsigned, a side with its top bit set is huge rather than negative, and is
  // refused before the canvas is allocated.
  if (base::Status size = checkSize(std::uint32_t(width), std::uint32_t(height)); !size)
    return base::failure(path + ": " + size.error());
  // The canvas as it shows, 0xAARRGGBB, and what a frame that says so restores.
  std::vector<std::uint32_t> canvas(std::size_t(width) * height, 0);
  std::vector<std::uint32_t> before, pixels;
  base::RgbImage shown{width, height, std::vector<std::uint32_t>(canvas.size())};
  int index = 0;
  // The body moves c on. IDAT chunks ahead of the first fcTL are skipped: they are a still picture
  // for viewers without animation, not a frame.
  for (std::size_t c = 0; c < chunks->size();) {
    if ((*chunks)[c].type != "fcTL") {
      ++c;
      continue;
    }
    if ((*chunks)[c].length != 26) return base::failure(path + ": a frame's control is damaged");
    const FrameControl control = frameControl((*chunks)[c]);
    // The offset is tested first so that the subtraction cannot wrap, as x + width could. In a
    // picture 100 wide, a frame at x 60 may be up to 40 wide.
    if (control.width == 0 || control.height == 0 || control.x > std::uint32_t(width) ||
        control.y > std::uint32_t(height) || control.width > std::uint32_t(width) - control.x ||
        control.height > std::uint32_t(height) - control.y)
      return base::failure(path + ": frame " + std::to_string(index + 1) +
                           " lies outside the picture");
    std::vector<std::pair<const std::uint8_t*, std::uint32_t>> data;
    for (++c; c < chunks->size() && (*chunks)[c].type != "fcTL"; ++c) {
      const Chunk& chunk = (*chunks)[c];
      if (chunk.type == "IDAT") data.emplace_back(chunk.data, chunk.length);
      // An fdAT chunk opens with a four-byte sequence number; what follows is what an IDAT would
      // hold.
      if (chunk.type == "fdAT" && chunk.length >= 4)
        data.emplace_back(chunk.data + 4, chunk.length - 4);
    }
    if (data.empty())
      return base::failure(path + ": frame " + std::to_string(index + 1) + " has no pixels");
    if (base::Status decoded = decodeFrame(*chunks, control, data, pixels); !decoded)
      return base::failure(path + ": frame " + std::to_string(index + 1) + ": " + decoded.error());
    // Copied before the frame is drawn, so that the frame can be undone after it is shown. On the
    // first frame this is the empty canvas.
    if (control.dispose == 2) before = canvas;
    for (std::uint32_t y = 0; y < control.height; ++y)
      for (std::uint32_t x = 0; x < control.width; ++x) {
        std::uint32_t& to = canvas[std::size_t(control.y + y) * width + control.x + x];
        const std::uint32_t from = pixels[std::size_t(y) * control.width + x];
        const std::uint32_t alpha = from >> 24;
        // With blend 0 the frame's pixel replaces the canvas's, transparency included. Otherwise
        // an opaque pixel replaces, a fully transparent one changes nothing, and the rest are
        // mixed.
        if (control.blend == 0 || alpha == 255) {
          to = from;
        } else if (alpha != 0) {
          std::uint32_t mixed = 0xFF000000u;
          for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t a = from >> shift & 0xFF, b = to >> shift & 0xFF;
            // Adding 127 rounds to the nearest: 200 at alpha 128 over 100 is (25600 + 12700 + 127)
            // / 255, or 150.
            mixed |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
          }
          to = mixed;
        }
      }
    // Shown on black, as transparency is everywhere else here.
    for (std::size_t i = 0; i < canvas.size(); ++i) {
      // The result goes into shown and leaves the canvas its alpha, which later frames build on. A
      // channel of 200 at alpha 128 shows as 100.
      const std::uint32_t alpha = canvas[i] >> 24;
      std::uint32_t rgb = 0;
      for (int shift = 0; shift < 24; shift += 8)
        rgb |= (((canvas[i] >> shift & 0xFF) * alpha + 127) / 255) << shift;
      shown.pixels[i] = rgb;
    }
    // shown is overwritten by the next frame, so a visitor that wants to keep its pixels has to
    // copy them. A failure from the visitor ends the reading.
    if (base::Status visited = visit(index, shown); !visited) return visited;
    ++index;
    // Disposal follows the visit, as it prepares the canvas for the next frame: 1 clears the
    // frame's rectangle to transparent, 2 puts back the copy, and other values leave the frame in
    // place.
    if (control.dispose == 1) {
      for (std::uint32_t y = 0; y < control.height; ++y)
        std::fill_n(
            canvas.begin() + std::ptrdiff_t((control.y + y) * std::size_t(width) + control.x),
            control.width, 0u);
    } else if (control.dispose == 2) {
      canvas.swap(before);
    }
  }
  if (index == 0) return base::failure(path + ": an animation without frames");
  return {};
}

}  // namespace

base::Result<PictureFacts> lookAtPicture(const std::string& path) {
  const auto start = readStart(path, 8);
  if (!start) return base::failure(start.error());
  PictureFacts facts;
  if (isJpeg(*start)) {
    const auto bytes = readWhole(path, std::size_t(1) << 31);
    if (!bytes) return base::failure(bytes.error());
    std::vector<std::uint8_t> row;
    if (base::Status header = decodeJpeg(*bytes, facts.width, facts.height, nullptr, row); !header)
      return base::failure(path + ": " + header.error());
    facts.kind = PictureKind::Jpeg;
    return facts;
  }
  if (!isPng(*start)) return base::failure(path + ": neither a PNG nor a JPEG file");
  // An animation says so in an acTL chunk before its pixels.
  const base::Result<int> opened = files::openRegularFile(path);
  if (!opened) return base::failure(path + ": " + opened.error());
  off_t at = 8;
  // Steps from chunk to chunk by their lengths without reading pixels, and stops after 10000 so
  // that a file of countless tiny chunks cannot hold it.
  for (int looked = 0; looked < 10000; ++looked) {
    std::uint8_t header[8 + 26];
    const ssize_t got = ::pread(*opened, header, sizeof header, at);
    if (got < 8) break;
    const std::uint32_t length = bigEndian(header);
    const std::string type(reinterpret_cast<const char*>(header + 4), 4);
    if (type == "IHDR" && got >= 8 + 8) {
      facts.width = int(std::min<std::uint32_t>(bigEndian(header + 8), 1u << 30));
      facts.height = int(std::min<std::uint32_t>(bigEndian(header + 12), 1u << 30));
    }
    if (type == "acTL" && length == 8 && got >= 16) {
      // Capped one above the limit: 4000000000 becomes 100001, which fits an int and is still
      // refused below.
      facts.frames = int(std::min(bigEndian(header + 8), kMostFrames + 1));
      if (facts.frames > 1) facts.kind = PictureKind::AnimatedPng;
    }
    if (type == "fcTL" && length == 26 && got >= 8 + 26) {
      Chunk chunk{type, header + 8, length};
      // The loop ends at IDAT, so the delay of an fcTL ahead of the pixels stands for the whole
      // animation. A delay of 0 becomes 1 ms.
      facts.frameDelayMs = std::max(1, frameControl(chunk).delayMs);
    }
    if (type == "IDAT" || type == "IEND") break;
    at += off_t(length) + 12;
  }
  ::close(*opened);
  if (facts.frames > int(kMostFrames))
    return base::failure(path + ": more than " + std::to_string(kMostFrames) + " frames");
  return facts;
}

base::Status readFrames(const std::string& path, const PictureFacts& facts,
                        const FrameVisit& frame) {
  // facts has to come from lookAtPicture for this same path, as its kind alone chooses the
  // decoder. A JPEG or still PNG is visited once, as frame 0.
  if (facts.kind == PictureKind::AnimatedPng) return readAnimation(path, frame);
  if (facts.kind == PictureKind::Jpeg) {
    const auto bytes = readWhole(path, std::size_t(1) << 31);
    if (!bytes) return base::failure(bytes.error());
    base::RgbImage picture;
    std::vector<std::uint8_t> row;
    int width = 0, height = 0;
    if (base::Status read = decodeJpeg(*bytes, width, height, &picture, row); !read)
      return base::failure(path + ": " + read.error());
    return frame(0, picture);
  }
  auto read = files::png::readPng(path, kRevealLimits);
  if (!read) return base::failure(read.error());
  return frame(0, *read);
}

}  // namespace zelvane::tools::reveal
