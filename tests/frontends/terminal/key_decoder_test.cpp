/*
 * Feeds terminal input bytes to a KeyDecoder and checks what comes out, both as PC key codes and
 * as the neutral key events behind them. The code table goes through decode(), which gives the
 * decoder whole pieces or single bytes and turns each empty piece into a timeOut() call. A second
 * pass over the same table cuts the pieces at other places and expects unchanged codes. The event
 * table skips decode() and looks at the one KeyEvent that each sequence yields. The last two tests
 * drive one decoder step by step to see when waiting() holds and when it clears.
 */
#include "frontends/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zelvane::frontends::terminal {
namespace {

// What arrives, in pieces; kPause is a gap longer than the key timeout.
const std::string kPause;

// Builds long parameter lists for the overlong cases: "1;" taken 300 times gives 600 characters. A
// count of zero or less gives an empty string.
std::string repeated(const std::string& part, int times) {
  std::string whole;
  for (int i = 0; i < times; ++i) whole += part;
  return whole;
}

// One row of the code table. A key with no character of its own takes two entries in codes, 0 and
// then a second number, so Up is {0, 72} while a typed 'a' is a single entry.
struct KeyCase {
  const char* name;
  // Each element is one read, except that an empty element means a pause. An empty string
  // therefore cannot stand for a read of no bytes.
  std::vector<std::string> arrivals;
  std::vector<int> codes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Failures then show the case name instead of a dump of the object's bytes.
void PrintTo(const KeyCase& value, std::ostream* out) {
  *out << value.name;
}

// Every call starts with a new decoder, so no state passes from one case to the next. Nothing is
// flushed at the end: a case whose last bytes are only settled by a timeout must list kPause
// itself, as LoneEscAfterPause does.
std::vector<int> decode(const std::vector<std::string>& arrivals, bool byteByByte) {
  KeyDecoder decoder;
  std::vector<std::uint8_t> codes;
  for (const std::string& piece : arrivals) {
    if (piece.empty()) {
      decoder.timeOut(codes);
    } else if (byteByByte) {
      // The view points at the loop's own c and is valid only during this one feed() call.
      for (char c : piece) decoder.feed(std::string_view(&c, 1), codes);
    } else {
      decoder.feed(piece, codes);
    }
  }
  // Widened to int so that a mismatch prints numbers, not characters. The braces pick the range
  // constructor, because iterators do not convert to int.
  return {codes.begin(), codes.end()};
}

class KeyDecoderTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTable, GivesThePcCodes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(decode(c.arrivals, false), c.codes) << "all at once";
  // A sequence split across reads is still one key.
  EXPECT_EQ(decode(c.arrivals, true), c.codes) << "one byte at a time";
}

// Some literals are split in two because a hex escape takes in every hex digit that follows:
// "\x1b" and "1" must stay apart or they would read as one escape. NUL is written std::string(1,
// '\0') since a plain literal would end at it. In the cursor sequences the second parameter is 1
// plus Shift 1, Alt 2, Ctrl 4, so 1;5A is Ctrl-Up, {0, 141}. With 7, Alt and Ctrl together, the
// expected code is that of Alt-Up, 152. An empty codes list means the bytes are swallowed without
// a key.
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
    {"AltShiftX", {"\x1bX", kPause}, {0, 45}},
    {"AltQAndM", {"\x1bq\x1bm"}, {0, 16, 0, 50}},
    {"AltDigits",
     {"\x1b"
      "1\x1b"
      "0\x1b-"},
     {0, 120, 0, 129, 0, 130}},
    {"AltBackspace", {"\x1b\x7f"}, {0, 14}},
    {"AltOAlone", {"\x1bO", kPause}, {0, 24}},
    {"AltRightBracket", {"\x1b]", kPause, "x"}, {0, 27, 'x'}},
    {"AltShiftP", {"\x1bP", kPause}, {0, 25}},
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
    // Replies and reports from the terminal, and strings pasted: whole, however long, no key.
    {"ColourReplyEndedByBel", {"\x1b]11;rgb:0000/0000/0000\x07k"}, {'k'}},
    {"ColourReplyEndedBySt", {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\k"}, {'k'}},
    {"DeviceControlReply", {"\x1bP1$r0;1m\x1b\\k"}, {'k'}},
    {"CapabilityReply", {"\x1bP1+r544e=787465726d\x1b\\k"}, {'k'}},
    {"PrivacyAndStartOfString", {"\x1b^pm\x1b\\\x1bXsos\x1b\\k"}, {'k'}},
    {"LongGraphicsReply", {"\x1b_G" + std::string(10000, 'A') + "\x1b\\k"}, {'k'}},
    {"LongTitle", {"\x1b]2;" + std::string(20000, 'T') + "\x07k"}, {'k'}},
    {"StringCutBySequence", {"\x1b]0;title\x1b[A"}, {0, 72}},
    {"StringCancelled", {"\x1b]0;ti\x18k\x1bPx\x1ak"}, {'k', 'k'}},
    {"StringUnendedUntilPause", {"\x1b]0;title", kPause, "k"}, {'k'}},
    {"StringEndingInEscUntilPause", {"\x1b]0;title\x1b", kPause, "k"}, {'k'}},
    {"OverlongCsi", {"\x1b[" + repeated("1;", 300) + "Ak"}, {'k'}},
    {"OverlongCsiWithIntermediates", {"\x1b[1" + std::string(400, ' ') + "qk"}, {'k'}},
    {"OverlongCsiCutByControl", {"\x1b[" + std::string(300, '1') + "\rk"}, {13, 'k'}},
    {"OverlongCsiAfterAlt", {"\x1b\x1b[" + std::string(300, '2') + "~k"}, {'k'}},
    {"OverlongSsThree", {"\x1bO" + std::string(300, '5') + "Pk"}, {'k'}},
    {"UnfinishedSequenceSwallowedAtPause", {"\x1b[1;5", kPause, "a"}, {'a'}},
    {"UnfinishedIntroducerSwallowedAtPause", {"\x1b[", kPause, "a"}, {'a'}},
    {"SequenceCutByAnother", {"\x1b[1\x1b[A"}, {0, 72}},
    {"SequenceCutByControl", {"\x1b[1;\r"}, {13}},
    {"SsThreeUnknownSwallowed", {"\x1bOzw"}, {'w'}},
    {"CtrlAltLetter", {"\x1b\x01"}, {0, 30}},
    {"AltSpace", {"\x1b "}, {32}},
    {"AltEnterAndTab", {"\x1b\r\x1b\t"}, {0, 28, 0, 165}},
    {"ControlPunctuation", {"\x1c\x1d\x1e\x1f"}, {28, 29, 30, 31}},
    {"AltShiftedPunctuationGivesNothing", {"\x1b!z"}, {'z'}},
    {"AltAccentedGivesNothing", {"\x1b\xc3\xa9z"}, {'z'}},
    {"AltCtrlUpIsAltUp", {"\x1b[1;7A"}, {0, 152}},
    {"CtrlKeypadCentre", {"\x1b[1;5E"}, {0, 143}},
    {"AltKeypadCentreGivesNothing", {"\x1b[1;3E"}, {}},
    {"SsThreeWithModifier", {"\x1bO3P\x1bO5A"}, {0, 104, 0, 141}},
    {"KeypadEnterApplicationMode", {"\x1bOM"}, {13}},
    // Keypad transmit mode on: the keypad's keys come as SS3 and a letter.
    {"KeypadApplicationMode",
     {"\x1bOp\x1bOy\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX"},
     {'0', '9', '*', '+', ',', '-', '.', '/', '='}},
    {"CsiU",
     {"\x1b[9;5u\x1b[97;5u\x1b[97;3u\x1b[13;5u\x1b[127;5u\x1b[27;3u\x1b[98u"},
     {0, 148, 1, 0, 30, 10, 127, 0, 1, 'b'}},
    {"ModifyOtherKeys", {"\x1b[27;5;9~\x1b[27;5;13~\x1b[27;2;33~"}, {0, 148, 10, '!'}},
    {"CsiUWithoutPcKeyGivesNothing", {"\x1b[57399u\x1b[49;5u"}, {}},
};

// Reads end wherever the terminal's writes and the kernel's buffers happen to end them.
TEST_P(KeyDecoderTable, GivesTheSameCodesHoweverTheBytesAreSplit) {
  const KeyCase& c = GetParam();
  // The unsplit result is the reference, so a failure below means that the cut changed something;
  // whether the codes themselves are right is tested by GivesThePcCodes.
  const std::vector<int> whole = decode(c.arrivals, false);
  // The fixed seed makes the same cuts on each run, so a failing round can be repeated.
  std::minstd_rand random(7);
  for (std::size_t piece = 0; piece < c.arrivals.size(); ++piece) {
    const std::string& bytes = c.arrivals[piece];
    // Running from 1 to size - 1 keeps both halves non-empty, as an empty half would be taken for
    // a pause. "\x1b[A" is cut after bytes 1 and 2, and a pause element gets no cuts. Each cut
    // decodes the whole case again, so the work grows with the square of the length: LongTitle,
    // 20006 bytes, is decoded 20005 times.
    for (std::size_t at = 1; at < bytes.size(); ++at) {
      std::vector<std::string> split = c.arrivals;
      split[piece] = bytes.substr(0, at);
      // The second half goes directly behind the first, ahead of any pause that follows in the
      // case.
      split.insert(split.begin() + std::ptrdiff_t(piece) + 1, bytes.substr(at));
      ASSERT_EQ(decode(split, false), whole) << "split after byte " << at;
    }
    // Pieces of one or two bytes are left out, because the loop above has already tried their only
    // possible cut.
    for (int round = 0; round < 20 && bytes.size() > 2; ++round) {
      std::vector<std::string> split(c.arrivals.begin(),
                                     c.arrivals.begin() + std::ptrdiff_t(piece));
      for (std::size_t at = 0; at < bytes.size();) {
        // Gives 1 to 40, or 1 to the piece's size if that is smaller. It is never 0, so the loop
        // moves on and makes no empty piece; substr shortens the last one when the length runs
        // past the end.
        const std::size_t length = 1 + random() % std::min<std::size_t>(bytes.size(), 40);
        split.push_back(bytes.substr(at, length));
        at += length;
      }
      split.insert(split.end(), c.arrivals.begin() + std::ptrdiff_t(piece) + 1, c.arrivals.end());
      ASSERT_EQ(decode(split, false), whole) << "random pieces, round " << round;
    }
  }
}

// Runs each row through both KeyDecoderTable tests. The names become part of the test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTable, ::testing::ValuesIn(kCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The neutral event of each sequence, before the PC table.
struct EventCase {
  const char* name;
  // A std::string and not a char pointer, so that the Nul case can carry its zero byte.
  std::string bytes;
  pc::KeyEvent event;
};

void PrintTo(const EventCase& value, std::ostream* out) {
  *out << value.name;
}

class KeyDecoderEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(KeyDecoderEvents, NameTheKeyAndItsModifiers) {
  const EventCase& c = GetParam();
  KeyDecoder decoder;
  std::vector<pc::KeyEvent> events;
  decoder.feed(c.bytes, events);
  // Settles input that is still open, such as the lone Esc, so the event rows need no pause of
  // their own.
  decoder.timeOut(events);
  // Must be an ASSERT: events[0] below may only be read if there is an event.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, c.event.key) << pc::keyName(events[0].key);
  EXPECT_EQ(events[0].modifiers, c.event.modifiers);
  EXPECT_EQ(events[0].text, c.event.text);
}

// The fields run Shift, Ctrl, Alt, which is not the order of the bits in the sequences' modifier
// parameter, where Alt comes before Ctrl.
constexpr pc::KeyModifiers kShift{true, false, false};
constexpr pc::KeyModifiers kCtrl{false, true, false};
constexpr pc::KeyModifiers kAlt{false, false, true};

// Events keep what the PC codes lose. AltCapital has Shift as well as Alt, though Alt-X and
// Alt-Shift-X share the code {0, 45}, and AltUtf8 has an event although the code table expects
// nothing for it.
const EventCase kEventCases[] = {
    {"Typed", "a", {pc::Key::None, {}, U'a'}},
    {"TypedUtf8", "\xc3\xa9", {pc::Key::None, {}, U'\u00E9'}},
    {"ControlByte", "\x03", {pc::Key::C, kCtrl}},
    {"Delete", "\x7f", {pc::Key::Backspace, {}}},
    {"Nul", std::string(1, '\0'), {pc::Key::Digit2, kCtrl}},
    {"LoneEsc", "\x1b", {pc::Key::Escape, {}}},
    {"AltLetter", "\x1bx", {pc::Key::X, kAlt}},
    {"AltCapital", "\x1bX", {pc::Key::X, {true, false, true}}},
    {"AltDigit",
     "\x1b"
     "7",
     {pc::Key::Digit7, kAlt}},
    {"AltUtf8", "\x1b\xc3\xa9", {pc::Key::None, kAlt, U'\u00E9'}},
    {"CtrlUp", "\x1b[1;5A", {pc::Key::Up, kCtrl}},
    {"EveryModifier", "\x1b[1;8A", {pc::Key::Up, {true, true, true}}},
    {"AltBeforeSequence", "\x1b\x1b[D", {pc::Key::Left, kAlt}},
    {"ShiftF5", "\x1b[15;2~", {pc::Key::F5, kShift}},
    {"ShiftTab", "\x1b[Z", {pc::Key::Tab, kShift}},
    {"RxvtCtrlF1", "\x1b[11^", {pc::Key::F1, kCtrl}},
    {"RxvtCtrlShiftF11", "\x1b[23@", {pc::Key::F11, {true, true, false}}},
    {"RxvtShiftF12", "\x1b[24$", {pc::Key::F12, kShift}},
    {"RxvtCtrlUp", "\x1bOa", {pc::Key::Up, kCtrl}},
    {"LinuxConsoleF3", "\x1b[[C", {pc::Key::F3, {}}},
    {"CsiUCtrlTab", "\x1b[9;5u", {pc::Key::Tab, kCtrl}},
    {"CsiULetter", "\x1b[97;3u", {pc::Key::A, kAlt, U'a'}},
    {"ModifyOtherKeysCtrlEnter", "\x1b[27;5;13~", {pc::Key::Enter, kCtrl}},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(KeyDecoder, HoldsALoneEscUntilThePauseDecides) {
  KeyDecoder decoder;
  std::vector<std::uint8_t> codes;
  decoder.feed("\x1b", codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(decoder.waiting());
  // The bracket turns the held Esc into the start of a sequence, which still needs its final byte.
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
  // With nothing held, the pause must add no codes. The expected 130 is the single code for the
  // two UTF-8 bytes at the end.
  decoder.timeOut(codes);
  EXPECT_EQ(codes, (std::vector<std::uint8_t>{'a', 'b', 0, 72, 130}));
}

}  // namespace
}  // namespace zelvane::frontends::terminal
