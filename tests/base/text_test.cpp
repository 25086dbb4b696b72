/*
 * Checks that printable() makes text harmless to show on a terminal while leaving readable text
 * alone. One test compares exact results from a table of inputs, from plain words through control
 * bytes and broken UTF-8 to invisible characters. The other feeds in every byte value once and
 * looks only at which bytes come out.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zelvane::base::printable;

// given is a std::string and not a char pointer so that a row can hold a NUL: std::string("a\0b",
// 3) keeps all three bytes.
struct Case {
  const char* what;
  std::string given;
  std::string shown;
};

TEST(Printable, ShowsWhatATerminalWouldObeyAsEscapes) {
  const Case cases[] = {
      {"plain text", "xterm-256color", "xterm-256color"},
      {"empty", "", ""},
      {"a title change", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"a clear", "x\x1b[2J\x1b[H", "x\\x1b[2J\\x1b[H"},
      {"line ends and tab", "a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"a NUL inside", std::string("a\0b", 3), "a\\x00b"},
      {"a backslash, so escapes stay unambiguous", "a\\x1b", "a\\\\x1b"},
      {"letters of other scripts", "Gr\xc3\xbc\xc3\x9f \xd0\xb4 \xe6\xbc\xa2 \xf0\x9f\x98\x80",
       "Gr\xc3\xbc\xc3\x9f \xd0\xb4 \xe6\xbc\xa2 \xf0\x9f\x98\x80"},
      {"an 8-bit CSI",
       "\x9b"
       "2J",
       "\\x9b2J"},
      {"CSI as UTF-8 (U+009B)",
       "\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"NEL as UTF-8 (U+0085)", "\xc2\x85", "\\xc2\\x85"},
      {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0"},
      {"an overlong ESC", "\xc0\x9b", "\\xc0\\x9b"},
      {"a cut sequence", "\xe6\xbc", "\\xe6\\xbc"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a right-to-left override", "evil\xe2\x80\xaegnp.exe", "evil\\u202egnp.exe"},
      {"a first-strong isolate", "\xe2\x81\xa8x", "\\u2068x"},
      {"right-to-left and left-to-right marks",
       "a\xe2\x80\x8f"
       "b\xe2\x80\x8e",
       "a\\u200fb\\u200e"},
      {"the Arabic letter mark", "\xd8\x9c", "\\u061c"},
      {"zero-width space and joiner", "\xe2\x80\x8b\xe2\x80\x8d", "\\u200b\\u200d"},
      {"line and paragraph separators",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       "a\\u2028b\\u2029"},
      {"a byte order mark", "\xef\xbb\xbfname", "\\ufeffname"},
      {"a tag past the first plane", "\xf3\xa0\x80\x81", "\\U000e0001"},
      {"a hyphen and a narrow space beside them stay", "\xe2\x80\x90\xe2\x80\xaf",
       "\xe2\x80\x90\xe2\x80\xaf"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.given), c.shown) << c.what;
}

TEST(Printable, LeavesNoByteATerminalActsOn) {
  std::string every;
  // In rising order no lead byte is followed by a continuation byte (0xC2 is followed by 0xC3), so
  // no character past ASCII forms and the whole result must be printable ASCII.
  for (int byte = 0; byte < 256; ++byte) every += char(byte);
  for (char c : printable(every)) {
    // Where char is signed, 0x9B would be -101; the cast keeps the comparison and the printed
    // number within 0 to 255.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << int(byte);
  }
}

}  // namespace
