#include "files/png/scaled_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "files/png/deflate.h"
#include "files/png/zeroed_pages.h"

namespace zelvane::files::png {

namespace {

constexpr std::size_t kMaxMatch = 258;
constexpr int kEndOfBlock = 256;
constexpr int kLiteralLengthSymbols = 286;
constexpr int kDistanceSymbols = 30;
constexpr int kCodeLengthSymbols = 19;
constexpr int kHashBits = 12;
// Candidates looked at for each position; more find next to nothing more in the program's
// pictures.
constexpr int kSearchDepth = 48;
// Matches longer than this have only their ends remembered.
constexpr std::size_t kLongMatch = 32;
constexpr std::size_t kMatchEnds = 8;
// The stream's window, and how far back positions are remembered: as far as a window of
// packed rows alone could reach.
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kRing = kWindow;

// Where each length and distance code starts, and how many extra bits follow it.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code lengths' own code lengths are sent.
constexpr std::array<std::uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr auto kLengthCode = [] {
  std::array<std::uint8_t, kMaxMatch + 1> codes{};
  for (std::size_t code = 0; code < kLengthBase.size(); ++code)
    for (std::size_t length = kLengthBase[code];
         length < kLengthBase[code] + (std::size_t(1) << kLengthExtra[code]) && length <= kMaxMatch;
         ++length)
      codes[length] = std::uint8_t(code);
  return codes;
}();

int distanceCode(std::size_t distance) {
  const auto d = unsigned(distance - 1);
  if (d < 4) return int(d);
  const int high = std::bit_width(d) - 1;
  return 2 * high + int(d >> (high - 1) & 1);
}

// A literal byte (length 0) or a match: so many bytes from so far back.
struct Token {
  std::uint16_t length;
  std::uint16_t value;
};

// Code lengths for the counts, none longer than maxBits: Huffman's, with the counts flattened
// until the longest fits. Fewer than two symbols used get two codes of one bit, a whole code.
std::vector<std::uint8_t> codeLengths(std::vector<std::uint32_t> counts, int maxBits) {
  std::vector<std::uint8_t> lengths(counts.size(), 0);
  std::vector<int> used;
  for (std::size_t s = 0; s < counts.size(); ++s)
    if (counts[s] != 0) used.push_back(int(s));
  if (used.size() < 2) {
    for (int s = 0; used.size() < 2; ++s)
      if (counts[std::size_t(s)] == 0) used.push_back(s);
    for (const int s : used) lengths[std::size_t(s)] = 1;
    return lengths;
  }
  for (;;) {
    // Two queues, leaves in order of count and the joined nodes as they are made, which
    // come out in order too; parent links give each leaf its depth.
    std::sort(used.begin(), used.end(), [&counts](int a, int b) {
      return counts[std::size_t(a)] != counts[std::size_t(b)]
                 ? counts[std::size_t(a)] < counts[std::size_t(b)]
                 : a < b;
    });
    const std::size_t leaves = used.size();
    std::vector<std::uint64_t> weight(2 * leaves - 1);
    std::vector<std::size_t> parent(2 * leaves - 1, 0);
    for (std::size_t i = 0; i < leaves; ++i) weight[i] = counts[std::size_t(used[i])];
    std::size_t nextLeaf = 0;
    std::size_t nextJoined = leaves;
    auto lightest = [&](std::size_t made) {
      if (nextLeaf < leaves && (nextJoined >= made || weight[nextLeaf] <= weight[nextJoined]))
        return nextLeaf++;
      return nextJoined++;
    };
    for (std::size_t made = leaves; made < 2 * leaves - 1; ++made) {
      const std::size_t a = lightest(made);
      const std::size_t b = lightest(made);
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = made;
    }
    std::vector<int> depth(2 * leaves - 1, 0);
    int longest = 0;
    for (std::size_t node = 2 * leaves - 2; node-- > 0;) {
      depth[node] = depth[parent[node]] + 1;
      if (node < leaves) longest = std::max(longest, depth[node]);
    }
    if (longest <= maxBits) {
      for (std::size_t i = 0; i < leaves; ++i)
        lengths[std::size_t(used[i])] = std::uint8_t(depth[i]);
      return lengths;
    }
    for (const int s : used) counts[std::size_t(s)] = counts[std::size_t(s)] / 2 | 1;
  }
}

// The canonical codes of those lengths, bit-reversed, as deflate sends them first bit first.
std::vector<std::uint16_t> codesOf(const std::vector<std::uint8_t>& lengths) {
  std::array<std::uint16_t, 16> perLength{};
  for (const std::uint8_t length : lengths) ++perLength[length];
  perLength[0] = 0;
  std::array<std::uint16_t, 16> next{};
  for (int bits = 1, code = 0; bits < 16; ++bits) {
    code = (code + perLength[std::size_t(bits - 1)]) << 1;
    next[std::size_t(bits)] = std::uint16_t(code);
  }
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    const unsigned code = next[std::size_t(length)]++;
    unsigned reversed = 0;
    for (int b = 0; b < length; ++b) reversed |= (code >> b & 1) << (length - 1 - b);
    codes[s] = std::uint16_t(reversed);
  }
  return codes;
}

// Bits first bit first, gathered in a word and let out four bytes at a time.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;

  // At most 32 bits at once.
  void put(std::uint32_t value, int bits) {
    pending_ |= std::uint64_t(value) << count_;
    count_ += bits;
    if (count_ >= 32) {
      if (used_ + 4 > buffer_.size()) drain();
      const auto word = std::uint32_t(pending_);
      std::memcpy(buffer_.data() + used_, &word, 4);
      used_ += 4;
      pending_ >>= 32;
      count_ -= 32;
    }
  }
  // The last bits, padded to a whole byte.
  void finish() {
    for (; count_ > 0; count_ -= 8, pending_ >>= 8) {
      if (used_ == buffer_.size()) drain();
      buffer_[used_++] = std::uint8_t(pending_);
    }
    count_ = 0;
    drain();
  }

 private:
  void drain() {
    out_.insert(out_.end(), buffer_.begin(), buffer_.begin() + std::ptrdiff_t(used_));
    used_ = 0;
  }

  std::vector<std::uint8_t>& out_;
  std::array<std::uint8_t, 4096> buffer_;
  std::size_t used_ = 0;
  std::uint64_t pending_ = 0;
  int count_ = 0;
};

std::size_t matchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + std::size_t(std::countr_zero(x ^ y) / 8);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Finds repeats in the packed rows: within a row, and in the rows above as far as the
// stream's window reaches past their copies. A match stays inside the row it comes from, as
// the stream holds copies after it, not the next row. Positions count from 1 across all rows,
// so that 0, the zeroed memory's own value, is none.
class RowMatcher {
 public:
  RowMatcher(const std::uint8_t* rows, std::size_t rowBytes, std::size_t copies,
             std::size_t shortest, std::uint32_t* head, std::uint32_t* previous)
      : rows_(rows),
        rowBytes_(rowBytes),
        rowSpan_(rowBytes * copies),
        shortest_(shortest),
        hashBytes_(shortest >= 16  ? 16
                   : shortest >= 8 ? 8
                                   : 4),
        head_(head),
        previous_(previous) {}

  // Appends row r's tokens at tokens and returns their end.
  Token* tokenize(std::size_t r, Token* tokens) {
    const std::uint8_t* row = rows_ + r * rowBytes_;
    const std::size_t start = r * rowBytes_ + 1;
    const std::size_t hashed = rowBytes_ >= hashBytes_ ? rowBytes_ - hashBytes_ + 1 : 0;
    std::size_t i = 0;
    while (i < hashed) {
      const Match match = longest(row, start, i);
      remember(row, start, i);
      if (match.length < shortest_) {
        *tokens++ = {0, row[i++]};
        continue;
      }
      *tokens++ = {std::uint16_t(match.length), std::uint16_t(match.distance)};
      // Only a long match's ends are remembered: its middle is found again where it repeats,
      // and remembering every place in it costs more than all the rest.
      const std::size_t from = i;
      const std::size_t end = i + match.length;
      for (++i; i < end; ++i)
        if (i < hashed &&
            (match.length <= kLongMatch || i - from < kMatchEnds || end - i <= kMatchEnds))
          remember(row, start, i);
    }
    for (; i < rowBytes_; ++i) *tokens++ = {0, row[i]};
    return tokens;
  }

 private:
  struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
  };

  // The longest match for byte i of the row starting at start, among the places remembered.
  Match longest(const std::uint8_t* row, std::size_t start, std::size_t i) const {
    const std::size_t here = start + i;
    const std::size_t limit = std::min(kMaxMatch, rowBytes_ - i);
    Match best;
    std::uint32_t candidate = head_[hash(row + i)];
    // The window ends a chain before the ring has reused a place in it.
    for (int looked = 0; candidate != 0 && looked < kSearchDepth; ++looked) {
      std::size_t distance = here - candidate;
      std::size_t room = limit;
      if (candidate < start) {
        // From a row above: further in the stream by that row's copies and those between.
        const std::size_t rowsUp = (start - candidate + rowBytes_ - 1) / rowBytes_;
        distance += rowsUp * (rowSpan_ - rowBytes_);
        room = std::min(room, start - rowsUp * rowBytes_ + rowBytes_ - candidate);
      }
      if (distance > kWindow) break;
      const std::size_t length = matchLength(rows_ + candidate - 1, row + i, room);
      if (length > best.length) {
        best = {length, distance};
        if (length == limit) break;
      }
      candidate = previous_[candidate % kRing];
    }
    return best;
  }

  std::size_t hash(const std::uint8_t* at) const {
    std::uint64_t bytes;
    if (hashBytes_ == 16) {
      std::uint64_t more;
      std::memcpy(&bytes, at, 8);
      std::memcpy(&more, at + 8, 8);
      bytes ^= std::rotl(more, 31) * 0xC2B2AE3D27D4EB4Fu;
    } else if (hashBytes_ == 8) {
      std::memcpy(&bytes, at, 8);
    } else {
      std::uint32_t four;
      std::memcpy(&four, at, 4);
      bytes = four;
    }
    return std::size_t((bytes * 0x9E3779B97F4A7C15u) >> (64 - kHashBits));
  }
  void remember(const std::uint8_t* row, std::size_t start, std::size_t i) {
    std::uint32_t& first = head_[hash(row + i)];
    previous_[(start + i) % kRing] = first;
    first = std::uint32_t(start + i);
  }

  const std::uint8_t* rows_;
  std::size_t rowBytes_;
  std::size_t rowSpan_;  // a row and its copies, in the stream
  std::size_t shortest_;
  std::size_t hashBytes_;
  std::uint32_t* head_;
  std::uint32_t* previous_;
};

// log2 of n >= 1 to within 2^-12, by repeated squaring: libm would be a library more for the
// process to load.
double log2Of(std::uint64_t n) {
  const int whole = std::bit_width(n) - 1;
  double x = double(n) / double(std::uint64_t(1) << whole);  // in [1, 2)
  double fraction = 0;
  for (double bit = 0.5; bit > 1.0 / 4096; bit /= 2) {
    x *= x;
    if (x >= 2) {
      x /= 2;
      fraction += bit;
    }
  }
  return whole + fraction;
}

// The shortest match worth its codes: some sixteen bits against the literals it replaces, at
// what a literal costs in these rows (a bit when a byte holds one of two values).
std::size_t shortestMatch(const std::uint8_t* rows, std::size_t size) {
  // Four tables, so that a run of one value is not a chain of updates to one count.
  std::array<std::array<std::uint32_t, 256>, 4> counted{};
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4)
    for (std::size_t k = 0; k < 4; ++k) ++counted[k][rows[i + k]];
  for (; i < size; ++i) ++counted[0][rows[i]];
  double bits = 0;
  for (std::size_t v = 0; v < 256; ++v) {
    const std::uint64_t n =
        std::uint64_t(counted[0][v]) + counted[1][v] + counted[2][v] + counted[3][v];
    if (n != 0) bits += double(n) * (log2Of(size) - log2Of(n));
  }
  const double perLiteral = std::max(bits / double(size), 0.5);
  return std::clamp(std::size_t(16.0 / perLiteral + 0.999), std::size_t(4), std::size_t(32));
}

// A copy row: its filter byte and zeros, the zeros as runs from the byte before.
std::vector<Token> copyTokens(std::size_t rowBytes, std::uint8_t filter) {
  std::vector<Token> tokens{{0, filter}};
  std::size_t zeros = rowBytes - 1;
  if (zeros == 0) return tokens;
  tokens.push_back({0, 0});
  --zeros;
  while (zeros >= 3) {
    const std::size_t run = std::min(zeros, kMaxMatch);
    tokens.push_back({std::uint16_t(run), 1});
    zeros -= run;
  }
  for (; zeros > 0; --zeros) tokens.push_back({0, 0});
  return tokens;
}

std::uint32_t adlerOfCopies(std::uint32_t adler, std::size_t rowBytes, std::uint8_t filter,
                            std::size_t copies) {
  constexpr std::uint64_t kModulus = 65521;
  std::uint64_t a = adler & 0xFFFF;
  std::uint64_t b = adler >> 16;
  for (std::size_t k = 0; k < copies; ++k) {
    // The filter byte moves a; each of the row's bytes, zeros too, then adds a to b.
    a = (a + filter) % kModulus;
    b = (b + rowBytes % kModulus * a) % kModulus;
  }
  return std::uint32_t(b << 16 | a);
}

// A code of its own for each symbol: the bits to send, code then extra bits together.
struct Codes {
  explicit Codes(const std::vector<std::uint32_t>& counts)
      : lengths(codeLengths(counts, 15)), codes(codesOf(lengths)) {}
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint16_t> codes;
};

void putToken(BitWriter& bits, const Token& token, const Codes& literals, const Codes& distances) {
  if (token.length == 0) {
    bits.put(literals.codes[token.value], literals.lengths[token.value]);
    return;
  }
  const std::size_t length = 257 + std::size_t(kLengthCode[token.length]);
  const std::size_t lengthCode = kLengthCode[token.length];
  bits.put(literals.codes[length] | std::uint32_t(token.length - kLengthBase[lengthCode])
                                        << literals.lengths[length],
           literals.lengths[length] + kLengthExtra[lengthCode]);
  const auto distance = std::size_t(distanceCode(token.value));
  bits.put(distances.codes[distance] | std::uint32_t(token.value - kDistanceBase[distance])
                                           << distances.lengths[distance],
           distances.lengths[distance] + kDistanceExtra[distance]);
}

void appendCodeLengths(BitWriter& bits, const std::vector<std::uint8_t>& literalLengths,
                       const std::vector<std::uint8_t>& distanceLengths, int literals,
                       int distances) {
  std::vector<std::uint8_t> all(literalLengths.begin(), literalLengths.begin() + literals);
  all.insert(all.end(), distanceLengths.begin(), distanceLengths.begin() + distances);
  // Runs: 16 repeats the length before 3 to 6 times, 17 and 18 give 3 to 10 and 11 to 138
  // zeros.
  struct Run {
    std::uint8_t symbol;
    std::uint8_t extra;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < all.size();) {
    const std::uint8_t length = all[i];
    std::size_t n = 1;
    while (i + n < all.size() && all[i + n] == length) ++n;
    i += n;
    if (length == 0) {
      for (; n >= 11; n -= std::min<std::size_t>(n, 138))
        runs.push_back({18, std::uint8_t(std::min<std::size_t>(n, 138) - 11)});
      if (n >= 3) {
        runs.push_back({17, std::uint8_t(n - 3)});
        n = 0;
      }
      for (; n > 0; --n) runs.push_back({0, 0});
      continue;
    }
    runs.push_back({length, 0});
    --n;
    for (; n >= 3; n -= std::min<std::size_t>(n, 6))
      runs.push_back({16, std::uint8_t(std::min<std::size_t>(n, 6) - 3)});
    for (; n > 0; --n) runs.push_back({length, 0});
  }
  std::vector<std::uint32_t> counts(kCodeLengthSymbols, 0);
  for (const Run& run : runs) ++counts[run.symbol];
  const std::vector<std::uint8_t> lengths = codeLengths(counts, 7);
  const std::vector<std::uint16_t> codes = codesOf(lengths);
  int sent = kCodeLengthSymbols;
  while (sent > 4 && lengths[kCodeLengthOrder[std::size_t(sent - 1)]] == 0) --sent;

  bits.put(std::uint32_t(literals - 257), 5);
  bits.put(std::uint32_t(distances - 1), 5);
  bits.put(std::uint32_t(sent - 4), 4);
  for (int i = 0; i < sent; ++i) bits.put(lengths[kCodeLengthOrder[std::size_t(i)]], 3);
  for (const Run& run : runs) {
    bits.put(codes[run.symbol], lengths[run.symbol]);
    if (run.symbol == 16) bits.put(run.extra, 2);
    if (run.symbol == 17) bits.put(run.extra, 3);
    if (run.symbol == 18) bits.put(run.extra, 7);
  }
}

}  // namespace

bool appendScaledRows(std::size_t rowBytes, std::size_t count, std::size_t copies,
                      std::uint8_t copyFilter, const PackRow& packRow,
                      std::vector<std::uint8_t>& out) {
  // One block of zeroed memory for the packed rows, their tokens (at most one a byte) and the
  // matcher's tables.
  const std::size_t bytes = rowBytes * count;
  // Positions are counted in 32 bits.
  if (bytes >= UINT32_MAX / 2) return false;
  const std::size_t rowsRoom = (bytes + 7) / 8 * 8;
  const ZeroedPages memory(rowsRoom + bytes * sizeof(Token) +
                           (kRing + (std::size_t(1) << kHashBits)) * sizeof(std::uint32_t));
  if (memory.data() == nullptr) return false;
  std::uint8_t* rows = memory.data();
  auto* const tokens = reinterpret_cast<Token*>(rows + rowsRoom);
  auto* const previous = reinterpret_cast<std::uint32_t*>(tokens + bytes);
  for (std::size_t r = 0; r < count; ++r) packRow(r, rows + r * rowBytes);

  RowMatcher matcher(rows, rowBytes, copies, shortestMatch(rows, bytes), previous + kRing,
                     previous);
  std::vector<Token*> rowEnds(count);
  Token* end = tokens;
  std::uint32_t adler = 1;
  for (std::size_t r = 0; r < count; ++r) {
    end = rowEnds[r] = matcher.tokenize(r, end);
    adler = adler32(adler, rows + r * rowBytes, rowBytes);
    adler = adlerOfCopies(adler, rowBytes, copyFilter, copies - 1);
  }
  const std::vector<Token> copy = copyTokens(rowBytes, copyFilter);

  std::vector<std::uint32_t> literalCounts(kLiteralLengthSymbols, 0);
  std::vector<std::uint32_t> distanceCounts(kDistanceSymbols, 0);
  auto tally = [&](const Token& token, std::uint32_t times) {
    if (token.length == 0) {
      literalCounts[token.value] += times;
    } else {
      literalCounts[257 + std::size_t(kLengthCode[token.length])] += times;
      distanceCounts[std::size_t(distanceCode(token.value))] += times;
    }
  };
  for (const Token* token = tokens; token != end; ++token) tally(*token, 1);
  for (const Token& token : copy) tally(token, std::uint32_t(count * (copies - 1)));
  literalCounts[kEndOfBlock] = 1;
  const Codes literals(literalCounts);
  const Codes distances(distanceCounts);
  int literalsSent = kLiteralLengthSymbols;
  while (literalsSent > 257 && literals.lengths[std::size_t(literalsSent - 1)] == 0) --literalsSent;
  int distancesSent = kDistanceSymbols;
  while (distancesSent > 1 && distances.lengths[std::size_t(distancesSent - 1)] == 0)
    --distancesSent;

  out.insert(out.end(), {0x78, 0x01});  // deflate with a 32 KB window
  {
    BitWriter bits(out);
    bits.put(1, 1);  // the last block
    bits.put(2, 2);  // with codes of its own
    appendCodeLengths(bits, literals.lengths, distances.lengths, literalsSent, distancesSent);
    const Token* token = tokens;
    for (std::size_t r = 0; r < count; ++r) {
      for (; token != rowEnds[r]; ++token) putToken(bits, *token, literals, distances);
      for (std::size_t k = 1; k < copies; ++k)
        for (const Token& t : copy) putToken(bits, t, literals, distances);
    }
    bits.put(literals.codes[kEndOfBlock], literals.lengths[kEndOfBlock]);
    bits.finish();
  }
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(adler >> (24 - 8 * i)));
  return true;
}

}  // namespace zelvane::files::png
