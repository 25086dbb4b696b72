/*
 * Feeds terminal bytes to a KeyDecoder and compares the codes it appends with PC key codes, where
 * an extended key is a 0 followed by a second number. Rows of the table go through decode(), which
 * uses a new decoder per call and turns a pause into timeOut(). A row runs with whole pieces and
 * again byte by byte, so the result must not depend on where a read ends. The two tests after the
 * table look at waiting() between calls, which the table cannot show.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zelvane::platform::terminal {
namespace {

// What arrives, in pieces; kPause is a gap longer than the key timeout.
const std::string kPause;

// `codes` is the whole output after the last arrival, so a swallowed sequence shows as an empty
// list or as just the codes of what follows it.
struct KeyCase {
  const char* name;
  std::vector<std::string> arrivals;
  std::vector<int> codes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in KeyCase's namespace.
// Failure messages then show the row's name.
void PrintTo(const KeyCase& value, std::ostream* out) {
  *out << value.name;
}

// One decoder lives through all the arrivals, so a sequence begun in one piece can be finished or
// timed out by a later one.
std::vector<int> decode(const std::vector<std::string>& arrivals, bool byteByByte) {
  KeyDecoder decoder;
  std::vector<std::uint8_t> codes;
  for (const std::string& piece : arrivals) {
    if (piece.empty()) {
      decoder.timeOut(codes);
    } else if (byteByByte) {
      // The view points at the loop variable and is good only during the call, so a decoder
      // holding back part of a sequence must keep its own copy.
      for (char c : piece) decoder.feed(std::string_view(&c, 1), codes);
    } else {
      decoder.feed(piece, codes);
    }
  }
  // The iterator pair widens the bytes to int, the type the table lists.
  return {codes.begin(), codes.end()};
}

class KeyDecoderTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTable, GivesThePcCodes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(decode(c.arrivals, false), c.codes) << "all at once";
  // A sequence split across reads is still one key.
  EXPECT_EQ(decode(c.arrivals, true), c.codes) << "one byte at a time";
}

// Some literals are split because a hex escape takes every hex digit after it: "\x1b" "1" is two
// bytes, while "\x1b1" would be one oversized escape. CtrlTwo builds its string by length because
// a NUL would end a literal. In Utf8Typed the two bytes c3 a9 give the single code 130.
const KeyCase kCases[] = {
    {"Printable", {"aZ ~5"}, {'a', 'Z', ' ', '~', '5'}},
    {"ControlKeys", {"\r\t\x03\x1a\x13\n"}, {13, 9, 3, 26, 19, 10}},
    {"BackspaceAsDelete", {"\x7f"}, {8}},
    {"BackspaceAsCtrlH", {"\x08"}, {8}},
    {"CtrlTwo", {std::string(1, '\0')}, {0, 3}},
    {"LoneEscAfterPause", {"\x1b", kPause}, {27}},
    {"EscThenLetterLater", {"\x1b", kPause, "a"}, {27, 'a'}},
    {"TwoEscs", {"\x1b\x1b", kPause}, {27, 27}},
    {"AltX", {"\x1bx"}, {0, 45}},
    {"AltShiftX", {"\x1bX"}, {0, 45}},
    {"AltQAndM", {"\x1bq\x1bm"}, {0, 16, 0, 50}},
    {"AltDigits",
     {"\x1b"
      "1\x1b"
      "0\x1b-"},
     {0, 120, 0, 129, 0, 130}},
    {"AltBackspace", {"\x1b\x7f"}, {0, 14}},
    {"AltOAlone", {"\x1bO", kPause}, {0, 24}},
    {"AltWithoutCode", {"\x1b]x"}, {'x'}},
    {"Arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {0, 72, 0, 80, 0, 77, 0, 75}},
    {"ArrowsApplicationMode", {"\x1bOA\x1bOD"}, {0, 72, 0, 75}},
    {"HomeEndEveryWay",
     {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     {0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79}},
    {"InsDelPages", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {0, 82, 0, 83, 0, 73, 0, 81}},
    {"F1ToF4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1ToF4Rxvt", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1ToF5LinuxConsole",
     {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
     {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F5ToF12",
     {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
     {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68, 0, 133, 0, 134}},
    {"CtrlArrows", {"\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C"}, {0, 141, 0, 145, 0, 115, 0, 116}},
    {"CtrlHomeEnd", {"\x1b[1;5H\x1b[1;5F"}, {0, 119, 0, 117}},
    {"AltUp", {"\x1b[1;3A"}, {0, 152}},
    {"ShiftUpIsUp", {"\x1b[1;2A"}, {0, 72}},
    {"ShiftF1", {"\x1b[1;2P"}, {0, 84}},
    {"CtrlF5AltF12", {"\x1b[15;5~\x1b[24;3~"}, {0, 98, 0, 140}},
    {"AltBeforeSequence", {"\x1b\x1b[A"}, {0, 152}},
    {"RxvtCtrlF1ShiftF11", {"\x1b[11^\x1b[23$"}, {0, 94, 0, 135}},
    {"RxvtShiftAndCtrlArrows", {"\x1b[a\x1bOa"}, {0, 72, 0, 141}},
    {"ShiftTab", {"\x1b[Z"}, {0, 15}},
    {"KeypadCentre", {"\x1b[E\x1b[G"}, {0, 76, 0, 76}},
    {"Utf8Typed", {"\xc3\xa9\xe2\x96\x91\xc3\x9c"}, {130, 176, 154}},
    {"Utf8WithoutCp437Code",
     {"\xe2\x82\xac"
      "a"},
     {'a'}},
    {"Utf8CutShortByPause", {"\xe2\x96", kPause, "b"}, {'b'}},
    {"Utf8Invalid",
     {"\xff\xc0\xaf\xc3"
      "a"},
     {'a'}},
    {"Utf8Surrogate",
     {"\xed\xa0\x80"
      "b"},
     {'b'}},
    {"UnknownTildeSwallowed", {"\x1b[99~x"}, {'x'}},
    {"UnknownFinalSwallowed", {"\x1b[1;5Xy"}, {'y'}},
    {"MouseReportSwallowed", {"\x1b[<0;10;5Mq"}, {'q'}},
    {"PasteMarkerSwallowed", {"\x1b[200~"}, {}},
    {"SubParametersSwallowed", {"\x1b[97:65;5u"}, {}},
    {"LateDeviceAttributesSwallowed",
     {"\x1b[?62;22c"
      "k"},
     {'k'}},
    {"LateGraphicsReplySwallowed",
     {"\x1b_Gi=31;OK\x1b\\"
      "k"},
     {'k'}},
    {"UnfinishedSequenceSwallowedAtPause", {"\x1b[1;5", kPause, "a"}, {'a'}},
    {"UnfinishedIntroducerSwallowedAtPause", {"\x1b[", kPause, "a"}, {'a'}},
    {"SequenceCutByAnother", {"\x1b[1\x1b[A"}, {0, 72}},
    {"SequenceCutByControl", {"\x1b[1;\r"}, {13}},
    {"SsThreeUnknownSwallowed", {"\x1bOzw"}, {'w'}},
};

// GoogleTest makes test names from this, so a row's name must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTable, ::testing::ValuesIn(kCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(KeyDecoder, HoldsALoneEscUntilThePauseDecides) {
  KeyDecoder decoder;
  std::vector<std::uint8_t> codes;
  decoder.feed("\x1b", codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(decoder.waiting());
  // The bracket rules out a lone Esc but names no key yet, so nothing may be appended until the B
  // turns the three bytes into 0, 80.
  decoder.feed("[", codes);
  EXPECT_TRUE(decoder.waiting());
  decoder.feed("B", codes);
  EXPECT_EQ(codes, (std::vector<std::uint8_t>{0, 80}));
  EXPECT_FALSE(decoder.waiting());
}

TEST(KeyDecoder, HoldsNothingAfterCompleteKeys) {
  KeyDecoder decoder;
  std::vector<std::uint8_t> codes;
  decoder.feed("ab\x1b[A\xc3\xa9", codes);
  EXPECT_FALSE(decoder.waiting());
  // With nothing held back, a timeout must add no code, so the list below ends at 130.
  decoder.timeOut(codes);
  EXPECT_EQ(codes, (std::vector<std::uint8_t>{'a', 'b', 0, 72, 130}));
}

}  // namespace
}  // namespace zelvane::platform::terminal
