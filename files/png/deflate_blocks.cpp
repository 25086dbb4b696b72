/*
 * Walks a raw deflate stream without unpacking it, to learn where its last block's header lies and
 * at which bit the data ends, then edits the stream so that more blocks can follow. A bit cursor
 * over the stream is handed from step to step: a block's header picks the codes, fixed or read
 * from the block itself, and its symbols are then decoded only to know how many bits to pass.
 * Malformed or cut-off input ends the walk with false, and no byte is changed until the walk has
 * reached the end.
 */
#include "files/png/deflate_blocks.h"

#include <array>
#include <cstring>
#include <span>

namespace zelvane::files::png {
namespace {

// Also the largest length that fits the low four bits of a table entry. Lengths index the counters
// in build, so none may be greater.
constexpr int kMaxCodeBits = 15;

// Bits in deflate's order: the lowest bit of each byte first.
class Bits {
 public:
  explicit Bits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The next count bits (at most 32), zeros past the end; taking them is checked.
  std::uint32_t peek(int count) const {
    const std::size_t byte = position_ / 8;
    std::uint64_t word = 0;
    // Eight bytes at once is enough: the shift below drops at most 7 bits, leaving at least 57.
    if (byte + 8 <= bytes_.size()) {
      std::memcpy(&word, bytes_.data() + byte, 8);
    } else {
      for (std::size_t i = byte; i < bytes_.size(); ++i)
        word |= std::uint64_t(bytes_[i]) << (8 * (i - byte));
    }
    return std::uint32_t(word >> (position_ % 8)) & ((std::uint32_t(1) << count) - 1);
  }
  bool skip(std::size_t count) {
    // Compared with what is left, not added first, so a large count cannot wrap. On failure the
    // position stays put.
    if (count > bytes_.size() * 8 - position_) return false;
    position_ += count;
    return true;
  }
  bool take(int count, std::uint32_t& value) {
    value = peek(count);
    return skip(std::size_t(count));
  }
  std::size_t position() const { return position_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// A canonical Huffman code as a table over its longest code's bits (taken lowest first):
// each entry the symbol and its code's length, 0 where no code begins so.
class Code {
 public:
  // Gives codes of equal length consecutive numbers in symbol order. Lengths {2, 1, 3, 3} give the
  // first codes 0, 10 and 110 for lengths 1, 2 and 3, so symbols 0 to 3 get 10, 0, 110 and 111.
  // With no lengths set, the table is a single empty entry and decode returns -1.
  bool build(std::span<const std::uint8_t> lengths) {
    std::array<int, kMaxCodeBits + 1> count{};
    bits_ = 0;
    for (const std::uint8_t length : lengths) {
      ++count[length];
      bits_ = std::max(bits_, int(length));
    }
    // Length 0 marks an unused symbol; counted, it would shift the first code of every length.
    count[0] = 0;
    std::array<std::uint32_t, kMaxCodeBits + 2> next{};
    std::uint32_t code = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
      code = (code + std::uint32_t(count[length - 1])) << 1;
      next[length] = code;
      // More codes of this length than its bits can hold: not a prefix code.
      if (next[length] + std::uint32_t(count[length]) > (std::uint32_t(1) << length)) return false;
    }
    table_.assign(std::size_t(1) << bits_, 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      const int length = lengths[symbol];
      if (length == 0) continue;
      std::uint32_t reversed = 0;
      for (std::uint32_t c = next[length]++, i = 0; i < std::uint32_t(length); ++i, c >>= 1)
        reversed = reversed << 1 | (c & 1);
      const auto entry = std::uint16_t(symbol << 4 | std::size_t(length));
      // A code shorter than bits_ fills each entry whose low bits match it. In the example above
      // 10 reversed is 01, so with a 3-bit table symbol 0 fills entries 1 and 5.
      for (std::size_t at = reversed; at < table_.size(); at += std::size_t(1) << length)
        table_[at] = entry;
    }
    return true;
  }
  // The next symbol, or -1 where no code begins.
  int decode(Bits& bits) const {
    const std::uint16_t entry = table_[bits.peek(bits_)];
    // Near the end, peek's padding zeros may look like a code; skip refuses one that runs past the
    // data.
    if ((entry & 15) == 0 || !bits.skip(entry & 15)) return -1;
    return entry >> 4;
  }

 private:
  int bits_ = 0;
  std::vector<std::uint16_t> table_;
};

bool readDynamicCodes(Bits& bits, Code& literals, Code& distances) {
  std::uint32_t literalCount, distanceCount, lengthCount;
  if (!bits.take(5, literalCount) || !bits.take(5, distanceCount) || !bits.take(4, lengthCount))
    return false;
  // At most 288 and 32 after these additions, which is exactly the room in lengths below.
  literalCount += 257;
  distanceCount += 1;
  lengthCount += 4;
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
  std::array<std::uint8_t, 19> lengthLengths{};
  for (std::uint32_t i = 0; i < lengthCount; ++i) {
    std::uint32_t length;
    if (!bits.take(3, length)) return false;
    lengthLengths[std::size_t(kOrder[i])] = std::uint8_t(length);
  }
  Code lengthCode;
  if (!lengthCode.build(lengthLengths)) return false;
  std::array<std::uint8_t, 288 + 32> lengths{};
  const std::uint32_t total = literalCount + distanceCount;
  // Both codes' lengths form one sequence, so a repeat may run from the literals into the
  // distances.
  for (std::uint32_t i = 0; i < total;) {
    const int symbol = lengthCode.decode(bits);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[i++] = std::uint8_t(symbol);
      continue;
    }
    std::uint32_t repeat;
    std::uint8_t value = 0;
    if (symbol == 16) {
      if (i == 0 || !bits.take(2, repeat)) return false;
      value = lengths[i - 1];
      repeat += 3;
    } else if (symbol == 17) {
      if (!bits.take(3, repeat)) return false;
      repeat += 3;
    } else {
      if (!bits.take(7, repeat)) return false;
      repeat += 11;
    }
    // Keeps a repeat from writing beyond the lengths announced.
    if (repeat > total - i) return false;
    for (; repeat > 0; --repeat) lengths[i++] = value;
  }
  return literals.build(std::span(lengths).first(literalCount)) &&
         distances.build(std::span(lengths).subspan(literalCount, distanceCount));
}

// Steps over a compressed block's symbols to the end of its block code.
bool skipSymbols(Bits& bits, const Code& literals, const Code& distances) {
  while (true) {
    const int symbol = literals.decode(bits);
    if (symbol < 0 || symbol > 285) return false;
    if (symbol < 256) continue;
    if (symbol == 256) return true;
    // Extra bits grow by one every four symbols: 265 has index 8 and takes 8 / 4 - 1 = 1, 284 has
    // index 27 and takes 5, while 285 takes none.
    const int index = symbol - 257;
    // The length's extra bits come before the distance's code.
    if (!bits.skip(index < 8 || index == 28 ? 0 : std::size_t(index / 4 - 1))) return false;
    const int distance = distances.decode(bits);
    if (distance < 0 || distance > 29) return false;
    if (!bits.skip(distance < 4 ? 0 : std::size_t(distance / 2 - 1))) return false;
  }
}

const Code& fixedLiterals() {
  static const Code code = [] {
    std::array<std::uint8_t, 288> lengths{};
    for (std::size_t i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    Code c;
    c.build(lengths);
    return c;
  }();
  return code;
}

const Code& fixedDistances() {
  static const Code code = [] {
    std::array<std::uint8_t, 32> lengths;
    lengths.fill(5);
    Code c;
    c.build(lengths);
    return c;
  }();
  return code;
}

}  // namespace

bool openLastBlock(std::vector<std::uint8_t>& stream) {
  Bits bits(stream);
  std::size_t lastHeader = 0;
  Code literals, distances;
  for (bool last = false; !last;) {
    lastHeader = bits.position();
    std::uint32_t final, type;
    if (!bits.take(1, final) || !bits.take(2, type)) return false;
    last = final != 0;
    if (type == 0) {
      // The outer remainder makes the padding 0, not 8, when the header already ends on a byte.
      if (!bits.skip((8 - bits.position() % 8) % 8)) return false;
      std::uint32_t length, complement;
      if (!bits.take(16, length) || !bits.take(16, complement) || (length ^ complement) != 0xFFFF ||
          !bits.skip(std::size_t(length) * 8))
        return false;
    } else if (type == 1) {
      if (!skipSymbols(bits, fixedLiterals(), fixedDistances())) return false;
    } else if (type == 2) {
      if (!readDynamicCodes(bits, literals, distances) || !skipSymbols(bits, literals, distances))
        return false;
    } else {
      return false;
    }
  }
  const std::size_t end = bits.position();
  // Bytes left over after the last block are refused: an end at bit 21 needs exactly 3 bytes.
  if ((end + 7) / 8 != stream.size()) return false;
  stream[lastHeader / 8] &= std::uint8_t(~(1u << (lastHeader % 8)));
  // The bits after the end become the empty block's header, which must read as zeros: not last,
  // type stored.
  if (end % 8 != 0) stream.back() &= std::uint8_t((1u << (end % 8)) - 1);
  // The empty stored block's three header bits fit in the last byte's spare bits, or start
  // a byte of their own; then the byte boundary, a length of 0 and its complement.
  const std::size_t spare = (8 - end % 8) % 8;
  // With end % 8 at 3, five bits are spare and the header fits; at 6, only two are, so its third
  // bit needs the new byte. Growing the vector may move its storage, so bits must not be read from
  // here on.
  if (spare < 3) stream.push_back(0);
  stream.insert(stream.end(), {0x00, 0x00, 0xFF, 0xFF});
  return true;
}

}  // namespace zelvane::files::png
