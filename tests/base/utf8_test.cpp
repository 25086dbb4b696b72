// The one UTF-8 decoder: whole text, one character, and text that arrives in pieces.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zelvane::base::decodeUtf8;
using zelvane::base::stepUtf8;

// given carries its own length, so a row can hold a NUL. In rows of length 0 the code is a filler
// that no test compares.
struct Sequence {
  const char* what;
  std::string given;
  char32_t code;
  int length;  // 0: not UTF-8
};

// The rows sit on both sides of each limit: U+D7FF passes and the surrogate U+D800 does not,
// U+10FFFF passes and U+110000 does not. Overlong forms fail although their bits would give a
// number.
TEST(DecodeUtf8, TakesOneWholeSequenceOrNone) {
  const Sequence cases[] = {
      {"ASCII", "A", U'A', 1},
      {"NUL", std::string("\0", 1), 0, 1},
      {"two bytes", "\xc3\xbc", 0xFC, 2},
      {"three bytes", "\xe6\xbc\xa2", 0x6F22, 3},
      {"four bytes", "\xf0\x9f\x98\x80", 0x1F600, 4},
      {"the last code point", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"the last before the surrogates", "\xed\x9f\xbf", 0xD7FF, 3},
      {"only the first sequence", "\xc3\xbcx", 0xFC, 2},
      {"a lone continuation byte", "\x80", 0, 0},
      {"an overlong two from C0", "\xc0\x80", 0, 0},
      {"an overlong two", "\xc1\xbf", 0, 0},
      {"an overlong three", "\xe0\x80\xaf", 0, 0},
      {"an overlong four", "\xf0\x8f\xbf\xbf", 0, 0},
      {"a surrogate", "\xed\xa0\x80", 0, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
      {"a lead of F5", "\xf5\x80\x80\x80", 0, 0},
      {"a lead of F6", "\xf6\x80\x80\x80", 0, 0},
      {"a lead of F7", "\xf7\xbf\xbf\xbf", 0, 0},
      {"a five-byte lead", "\xf8\x88\x80\x80\x80", 0, 0},
      {"cut short", "\xe6\xbc", 0, 0},
      {"a continuation missing", "\xe6x\xa2", 0, 0},
  };
  for (const Sequence& c : cases) {
    const auto [code, length] = decodeUtf8(c.given, 0);
    EXPECT_EQ(length, c.length) << c.what;
    // A length of 0 says there is no character, so the code is compared only when there is one.
    if (c.length > 0) {
      EXPECT_EQ(code, c.code) << c.what;
    }
  }
  // From inside the text, with the cut measured from there.
  EXPECT_EQ(decodeUtf8("ab\xc3\xbc", 2).length, 2);
  // Offset 2 lands on the last byte, a lead that needs one more. The whole text has three bytes,
  // but only one is left from there, so the length must be 0.
  EXPECT_EQ(decodeUtf8("\xc3\xbc\xc3", 2).length, 0);
}

// Where there is no character: how much is passed over, and whether more bytes could make one.
TEST(DecodeUtf8, SaysWhatBeginsNoCharacterAndWhatMayYetBecomeOne) {
  struct Case {
    const char* what;
    std::string given;
    std::size_t skip;
    bool cutShort;
  };
  // skip counts the bytes that could still begin a character, and at least one. In e6 bc x the
  // first two fit and x does not, so 2 are passed over and x is read afresh; in ed a0 80 the a0
  // can never follow ed, so only 1 is. cutShort is true only when the text ends while everything
  // so far still fits.
  const Case cases[] = {
      {"a lone continuation byte",
       "\x80"
       "A",
       1, false},
      {"an overlong lead", "\xc0\x80", 1, false},
      {"a lead of F5", "\xf5\x80", 1, false},
      {"a bad second byte", "\xe6x", 1, false},
      {"a bad third byte", "\xe6\xbcx", 2, false},
      {"a surrogate's second byte", "\xed\xa0\x80", 1, false},
      {"the first of three", "\xe6", 1, true},
      {"two of four", "\xf0\x9f", 2, true},
      {"three of four", "\xf0\x9f\x98", 3, true},
      {"an overlong start, however short", "\xe0\x80", 1, false},
  };
  for (const Case& c : cases) {
    const auto step = stepUtf8(c.given, 0);
    EXPECT_EQ(step.point.length, 0) << c.what;
    EXPECT_EQ(step.skip, c.skip) << c.what;
    EXPECT_EQ(step.cutShort, c.cutShort) << c.what;
  }
}

TEST(DecodeUtf8, ReadsWholeTextPassingOverWhatIsNotUtf8) {
  EXPECT_EQ(decodeUtf8("a\xc3\xbc\xe6\xbc\xa2"), U"a\u00fc\u6f22");
  // Each bad byte is dropped without a replacement character, and the good one after it survives:
  // ed, a0 and 80 go, z stays.
  EXPECT_EQ(decodeUtf8("\xc0\xafx\xf5y\xed\xa0\x80z"), U"xyz");
  // An unfinished sequence at the end of whole text is dropped as well, since no more bytes will
  // come.
  EXPECT_EQ(decodeUtf8("ok\xe6\xbc"), U"ok");
  EXPECT_EQ(decodeUtf8(""), U"");
}

}  // namespace
