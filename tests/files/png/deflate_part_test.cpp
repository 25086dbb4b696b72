// Parts compressed on their own, each by libdeflate as a whole stream and then opened, joined
// end to end into one stream that zlib inflates to the bytes given.
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "files/png/deflate.h"
#include "files/png/deflate_blocks.h"

namespace zelvane::files::png {
namespace {

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& raw, std::size_t expected) {
  std::vector<std::uint8_t> out(expected + 1);
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
  stream.next_in = const_cast<Bytef*>(raw.data());
  stream.avail_in = uInt(raw.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  const int status = inflate(&stream, Z_FINISH);
  EXPECT_EQ(status, Z_STREAM_END) << stream.msg;
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the last block";
  out.erase(out.begin() + long(std::min<std::size_t>(stream.total_out, out.size())), out.end());
  inflateEnd(&stream);
  return out;
}

// What each kind of input makes libdeflate write: stored blocks (random bytes), the fixed
// codes (a few bytes), dynamic codes over many blocks (rows that repeat with changes), and
// a part of no bytes at all.
std::vector<std::uint8_t> input(const std::string& kind) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes;
  if (kind == "random") {
    for (int i = 0; i < 200000; ++i) bytes.push_back(std::uint8_t(random()));
  } else if (kind == "few") {
    bytes = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'd'};
  } else if (kind == "rows") {
    std::vector<std::uint8_t> strip(120);
    for (int y = 0; y < 300; ++y) {
      for (std::uint8_t& b : strip)
        if (random() % 16 == 0) b = std::uint8_t(random() % 4);
      for (int x = 0; x < 2000; ++x) bytes.push_back(strip[std::size_t(x + y) % strip.size()]);
    }
  }
  return bytes;
}

TEST(DeflatePart, PartsJoinIntoOneStreamOfTheirBytes) {
  for (const char* kind : {"random", "few", "rows", "none"}) {
    for (const int level : {1, 6, 12}) {
      SCOPED_TRACE(std::string(kind) + " at level " + std::to_string(level));
      const std::vector<std::uint8_t> bytes = input(kind);
      // Uneven parts, so their ends fall anywhere in a byte.
      std::vector<std::uint8_t> joined;
      std::vector<std::uint8_t> expected;
      for (std::size_t first = 0, size = 1; first < bytes.size() || first == 0;
           first += size, size = size * 7 + 3) {
        const std::size_t count = std::min(size, bytes.size() - first);
        ASSERT_TRUE(appendDeflatePart(level, bytes.data() + first, count, joined));
        expected.insert(expected.end(), bytes.begin() + long(first),
                        bytes.begin() + long(first + count));
        if (bytes.empty()) break;
      }
      joined.insert(joined.end(), {0x03, 0x00});  // a last block, empty
      EXPECT_EQ(inflated(joined, expected.size()), expected);
    }
  }
}

// Whatever is not one whole stream is left as it was.
TEST(DeflatePart, RefusesWhatIsNotOneWholeStream) {
  std::vector<std::uint8_t> whole;
  ASSERT_TRUE(appendZlibStream(6, input("rows").data(), 20000, whole));
  // Without the zlib header and check value: one raw stream.
  const std::vector<std::uint8_t> raw(whole.begin() + 2, whole.end() - 4);
  std::vector<std::uint8_t> copy = raw;
  ASSERT_TRUE(openLastBlock(copy));
  for (std::vector<std::uint8_t> bad : {
           std::vector<std::uint8_t>(raw.begin(), raw.end() - 1),  // cut short
           [&] {
             auto longer = raw;
             longer.push_back(0);
             return longer;
           }(),
           std::vector<std::uint8_t>{0x07},                          // a block of the reserved type
           std::vector<std::uint8_t>{0x01, 0x05, 0x00, 0xFA, 0xFF},  // a length and no bytes
       }) {
    const std::vector<std::uint8_t> before = bad;
    EXPECT_FALSE(openLastBlock(bad));
    EXPECT_EQ(bad, before);
  }
}

}  // namespace
}  // namespace zelvane::files::png
