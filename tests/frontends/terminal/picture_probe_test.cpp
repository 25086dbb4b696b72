#include "frontends/terminal/picture_probe.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <ostream>
#include <thread>
#include <vector>

#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/terminal_type.h"
#include "tests/frontends/terminal/picture_decoding.h"
#include "tests/frontends/terminal/pty.h"

namespace zelvane::frontends::terminal {
namespace {

// What the scanner should make of one input. The field finished says whether the primary
// attributes, the reply ending in c, have come; otherBytes is what has to be left for the key
// decoder.
struct Reply {
  const char* name;
  std::string bytes;
  PictureProtocol protocol;
  bool finished;
  const char* otherBytes;
};

void PrintTo(const Reply& value, std::ostream* out) {
  *out << value.name;
}

// Sixel is announced by a parameter that is exactly 4, so 14 and 44 do not count. Kitty needs OK
// for the image number that was asked about, 31. A complete private reply of another kind is
// dropped, and so is one cut short by a key, but the key itself is kept. Only a reply still open
// at the very end is handed on. The long and huge entries check that a 4 is still found beside
// numbers that do not fit an integer.
const Reply kReplies[] = {
    {"PlainXterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", PictureProtocol::None, true, ""},
    {"Vt340Sixel", "\x1b[?63;1;2;4;6;9;15;16;22;28c", PictureProtocol::Sixel, true, ""},
    {"SixelLast", "\x1b[?62;4c", PictureProtocol::Sixel, true, ""},
    {"FourteenIsNotFour", "\x1b[?64;14;44c", PictureProtocol::None, true, ""},
    {"Kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", PictureProtocol::Kitty, true, ""},
    {"KittyError", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62c", PictureProtocol::None, true, ""},
    {"KittyOtherImage", "\x1b_Gi=3;OK\x1b\\\x1b[?62c", PictureProtocol::None, true, ""},
    {"KittyWithoutAttributesYet", "\x1b_Gi=31;OK\x1b\\", PictureProtocol::Kitty, false, ""},
    {"KeysBefore", "ab\x1b[A\x1b[?62c", PictureProtocol::None, true, "ab\x1b[A"},
    {"KeysAfter", "\x1b[?62;4cxy\x1b", PictureProtocol::Sixel, true, "xy\x1b"},
    {"NoReply", "", PictureProtocol::None, false, ""},
    // What a terminal should not send, and a hostile one may.
    {"HugeNumbers", "\x1b[?99999999999999999999;4;4294967300c", PictureProtocol::Sixel, true, ""},
    {"LongAttributes", "\x1b[?" + std::string(5000, '1') + ";4c", PictureProtocol::Sixel, true, ""},
    {"LongGraphicsReply", "\x1b_Gi=31;OK" + std::string(5000, 'x') + "\x1b\\\x1b[?62c",
     PictureProtocol::None, true, ""},
    {"OtherPrivateReplyDropped", "\x1b[?2;0;1024S\x1b[?1;2$y\x1b[?62c", PictureProtocol::None, true,
     ""},
    {"ReplyCutByKey", "\x1b[?6\x1b[A\x1b[?62c", PictureProtocol::None, true, "\x1b[A"},
    {"GraphicsReplyCutByKey", "\x1b_Gi=31;O\x1bOB\x1b[?62c", PictureProtocol::None, true, "\x1bOB"},
    {"UnfinishedReplyHandedOn", "\x1b[?62;", PictureProtocol::None, false, "\x1b[?62;"},
};

class Replies : public ::testing::TestWithParam<Reply> {};

// Reads may split a reply anywhere, so the result must not depend on how the bytes are divided.
// Feeding single bytes tries every possible split at once.
TEST_P(Replies, ScannedWholeOrInPieces) {
  const Reply& reply = GetParam();
  for (bool byteByByte : {false, true}) {
    ReplyScanner scanner;
    const std::string bytes = reply.bytes;
    if (byteByByte) {
      for (char c : bytes) scanner.feed(std::string_view(&c, 1));
    } else {
      scanner.feed(bytes);
    }
    // Needed before otherBytes is compared: an unfinished reply is expected there once the input
    // is declared over.
    scanner.finish();
    EXPECT_EQ(scanner.protocol(), reply.protocol) << byteByByte;
    EXPECT_EQ(scanner.finished(), reply.finished) << byteByByte;
    EXPECT_EQ(scanner.otherBytes(), reply.otherBytes) << byteByByte;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Replies, ::testing::ValuesIn(kReplies),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Kind is the first number of the secondary attributes, as 84 in ESC [ > 84;0;0 c. The row is the
// first number of the cursor position report. Both are 0 when no such reply came.
struct Identity {
  const char* name;
  std::string bytes;
  int kind;
  int cursorRow;
  const char* otherBytes;
};

void PrintTo(const Identity& value, std::ostream* out) {
  *out << value.name;
}

// Each entry ends with primary attributes, so the scanner always finishes. A second position
// report, or one without a column, is not taken as a reply and has to come out unchanged.
const Identity kIdentities[] = {
    {"Tmux", "\x1b[1;1R\x1b[>84;0;0c\x1b[?1;2c", 84, 1, ""},
    {"Screen", "\x1b[24;80R\x1b[>83;40900;0c\x1b[?1;2c", 83, 24, ""},
    {"Xterm", "\x1b[5;1R\x1b[>41;379;0c\x1b[?62c", 41, 5, ""},
    // Keys of the same shape are no reply: they go on to the key decoder whole.
    {"CtrlUpAndInsert", "\x1b[1;5A\x1b[2~\x1b[?62c", 0, 0, "\x1b[1;5A\x1b[2~"},
    {"SecondaryWithOtherFinal", "\x1b[>1;2m\x1b[?62c", 0, 0, "\x1b[>1;2m"},
    {"OnlyTheFirstPosition", "\x1b[3;1R\x1b[9;1R\x1b[?62c", 0, 3, "\x1b[9;1R"},
    {"RowAlone", "\x1b[3R\x1b[?62c", 0, 0, "\x1b[3R"},
};

class Identities : public ::testing::TestWithParam<Identity> {};

// As for the picture replies, the split of the input must not matter, here for the numbers inside
// a reply too.
TEST_P(Identities, KindAndCursorReadWholeOrInPieces) {
  const Identity& c = GetParam();
  for (bool byteByByte : {false, true}) {
    ReplyScanner scanner;
    if (byteByByte) {
      for (char byte : c.bytes) scanner.feed(std::string_view(&byte, 1));
    } else {
      scanner.feed(c.bytes);
    }
    scanner.finish();
    EXPECT_TRUE(scanner.finished()) << byteByByte;
    EXPECT_EQ(scanner.terminalKind(), c.kind) << byteByByte;
    EXPECT_EQ(scanner.cursorRow(), c.cursorRow) << byteByByte;
    EXPECT_EQ(scanner.otherBytes(), c.otherBytes) << byteByByte;
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, Identities, ::testing::ValuesIn(kIdentities),
                         [](const auto& tested) { return std::string(tested.param.name); });

// What the probe leaves unread goes to the key decoder, which must skip the rest of a reply
// that goes on past the probe, however long: it never comes out as keys.
TEST(ReplyScanner, AnEndlessReplyIsKeptBoundedAndNeverBecomesKeys) {
  for (const std::string start : {"\x1b_Gi=31;", "\x1b[?"}) {
    SCOPED_TRACE(start);
    // One MiB of bytes that are valid inside the sequence begun by start: text for the graphics
    // string, digits for the attributes.
    const std::string filler(1 << 20, start[1] == '_' ? 'x' : '1');
    ReplyScanner scanner;
    scanner.feed("a" + start);
    for (int i = 0; i < 4; ++i) scanner.feed(filler);
    scanner.finish();
    EXPECT_FALSE(scanner.finished());
    // The 1 is for the key 'a' before the reply. Four MiB went in, so the scanner must have thrown
    // most of them away.
    EXPECT_LE(scanner.otherBytes().size(), 1 + ReplyScanner::kMaxReplyBytes);
    // The beginning must survive the cut. Without the introducer the decoder would take the filler
    // for typed keys.
    EXPECT_TRUE(scanner.otherBytes().starts_with("a" + start));

    KeyDecoder decoder;
    std::vector<std::uint8_t> codes;
    decoder.feed(scanner.otherBytes(), codes);
    decoder.feed(filler, codes);
    decoder.feed(start[1] == '_' ? "\x1b\\k" : "ck", codes);
    decoder.timeOut(codes);
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{'a', 'k'}));
  }
}

class ProbeOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    termios raw = pty.modes();
    cfmakeraw(&raw);
    tcsetattr(pty.slave(), TCSANOW, &raw);
  }
  tests::Pty pty;
};

TEST_F(ProbeOnPty, AsksOnceAndReadsTheAnswer) {
  // A terminal that answers when asked, in two pieces, with a key typed in between.
  std::thread terminal([this] {
    std::string query;
    // The primary attributes request comes last, so once it has been seen the whole query has been
    // sent.
    ASSERT_TRUE(pty.readUntil("\x1b[c", query));
    EXPECT_EQ(query, "\x1b[6n" + pictureQuery());
    pty.type("\x1b[?63;1;2;");
    // Gives the probe time to read the first half alone, so that it has to go on with a reply
    // split between reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.type("4;6c");
  });
  // Between the start of the thread and join only EXPECT is used. An ASSERT that failed there
  // would return and destroy a thread still running, which ends the program.
  const ProbeResult result = probeTerminal(pty.slave(), pty.slave(), {});
  EXPECT_EQ(result.protocol, PictureProtocol::Sixel);
  terminal.join();
  EXPECT_EQ(result.otherBytes, "");
  EXPECT_EQ(pictureQuery(), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
}

// Nothing reads or writes the master here. The lower bound leaves 10 ms for rounding, the upper
// one room for a busy machine.
TEST_F(ProbeOnPty, GivesUpAfterTheTimeoutWhenNothingAnswers) {
  const auto start = std::chrono::steady_clock::now();
  ProbeSettings settings;
  settings.timeoutMs = 300;
  EXPECT_EQ(probeTerminal(pty.slave(), pty.slave(), settings).protocol, PictureProtocol::None);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  EXPECT_GE(took, 290);
  EXPECT_LT(took, 1500);
}

TEST_F(ProbeOnPty, KeepsKeysTypedBeforeTheReply) {
  std::thread terminal([this] {
    std::string query;
    ASSERT_TRUE(pty.readUntil("\x1b[c", query));
    // Key and reply arrive in one write, so the probe has to part them by content and not by time.
    pty.type("h\x1b[?62c");
  });
  const ProbeResult result = probeTerminal(pty.slave(), pty.slave(), {});
  EXPECT_EQ(result.protocol, PictureProtocol::None);
  terminal.join();
  EXPECT_EQ(result.otherBytes, "h");
}

// Bytes before and after wrapping. ESC [ c, three bytes, becomes 13: seven to open, four with its
// ESC doubled and two to close.
struct Wrapping {
  const char* name;
  const char* bytes;
  const char* wrapped;
};

void PrintTo(const Wrapping& value, std::ostream* out) {
  *out << value.name;
}

const Wrapping kWrappings[] = {
    {"Nothing", "", ""},
    {"Text", "ab", "\x1bPtmux;ab\x1b\\"},
    {"OneSequence", "\x1b[c", "\x1bPtmux;\x1b\x1b[c\x1b\\"},
    {"OneStringEach", "\x1b_Ga=d\x1b\\\x1b_Gm=0;AA\x1b\\",
     "\x1bPtmux;\x1b\x1b_Ga=d\x1b\x1b\\\x1b\\\x1bPtmux;\x1b\x1b_Gm=0;AA\x1b\x1b\\\x1b\\"},
    {"SequenceAfterTheString", "\x1bPq#0!4~\x1b\\\x1b[c",
     "\x1bPtmux;\x1b\x1bPq#0!4~\x1b\x1b\\\x1b\\\x1bPtmux;\x1b\x1b[c\x1b\\"},
};

class TmuxPassthrough : public ::testing::TestWithParam<Wrapping> {};

// Through tmux inside tmux: each level takes one wrapping off, and hands on the string whole.
TEST(TmuxPassthrough, EachLevelTakesItsOwnWrapping) {
  const std::string bytes = "\x1bPq#0!4~\x1b\\\x1b[c";
  const tests::ThroughTmux inner = tests::throughTmux(tmuxPassthrough(bytes, 2));
  EXPECT_EQ(inner.error, "");
  EXPECT_EQ(inner.kept, "");
  EXPECT_EQ(inner.passed, tmuxPassthrough(bytes));
  const tests::ThroughTmux outer = tests::throughTmux(inner.passed);
  EXPECT_EQ(outer.error, "");
  EXPECT_EQ(outer.passed, bytes);
}

TEST_P(TmuxPassthrough, EachStringInOneOfItsOwnWithEscDoubled) {
  const std::string wrapped = tmuxPassthrough(GetParam().bytes);
  EXPECT_EQ(wrapped, GetParam().wrapped);
  const tests::ThroughTmux through = tests::throughTmux(wrapped);
  EXPECT_EQ(through.error, "");
  EXPECT_EQ(through.passed, GetParam().bytes);
  EXPECT_EQ(through.kept, "");
}

INSTANTIATE_TEST_SUITE_P(Bytes, TmuxPassthrough, ::testing::ValuesIn(kWrappings),
                         [](const auto& tested) { return std::string(tested.param.name); });

// tmux takes an APC string as the pane's title, screen as its status line.
TEST(PictureQuery, NoStringForAMultiplexerToReadItself) {
  const tests::ThroughTmux tmux = tests::throughTmux(pictureQuery(Multiplexer::Tmux));
  EXPECT_EQ(tmux.error, "");
  EXPECT_EQ(tmux.kept, "");
  EXPECT_EQ(tmux.passed, pictureQuery(Multiplexer::None));
  EXPECT_EQ(pictureQuery(Multiplexer::Screen), "\x1b[c");
}

// Any one of the three values is enough for a hint, and each may be null. For the terminal's name
// the beginning counts, so a longer one such as screen.xterm-256color matches as well.
TEST(PictureQuery, TheEnvironmentOnlyHintsAtAMultiplexer) {
  EXPECT_FALSE(mayBeMultiplexed(nullptr, nullptr, "xterm-256color"));
  EXPECT_FALSE(mayBeMultiplexed("", "", nullptr));
  EXPECT_TRUE(mayBeMultiplexed("/tmp/tmux-0/default,123,0", nullptr, "xterm"));
  EXPECT_TRUE(mayBeMultiplexed(nullptr, "123.pts-0.host", "screen"));
  EXPECT_TRUE(mayBeMultiplexed(nullptr, nullptr, "tmux-256color"));
  EXPECT_TRUE(mayBeMultiplexed(nullptr, nullptr, "screen.xterm-256color"));
}

// A terminal that answers the first query with its kind (secondary attributes), its cursor
// and primary attributes; the queries through tmux for what stands outside it with the kinds
// in outside, one each (the last unanswered where it is empty); and the last query with
// pictureReply. What the first and the last query were.
struct PlayedTerminal {
  std::string firstQuery;
  std::string secondQuery;
};

PlayedTerminal play(tests::Pty& pty, const std::string& kindReply,
                    const std::vector<std::string>& outside, const std::string& pictureReply) {
  PlayedTerminal played;
  if (!pty.readUntil("\x1b[c", played.firstQuery)) return played;
  pty.type("\x1b[7;1R" + kindReply + "\x1b[?1;2c");
  for (const std::string& kind : outside) {
    std::string query;
    if (!pty.readUntil("[c", query, 1000)) return played;
    if (kind.empty()) return played;
    pty.type(kind + "\x1b[?1;2c");
  }
  if (pictureReply.empty()) return played;
  if (!pty.readUntil("[c", played.secondQuery, 1000)) return played;
  pty.type(pictureReply);
  return played;
}

struct Standing {
  const char* name;
  std::string kindReply;
  std::optional<bool> passes;        // what tmux says of allow-passthrough
  std::vector<std::string> outside;  // the kinds outside each level of tmux
  std::string pictureReply;          // to the second query; empty: none is expected
  Multiplexer multiplexer;
  PictureProtocol protocol;
  const char* secondQuery;
  bool refused;
};

void PrintTo(const Standing& value, std::ostream* out) {
  *out << value.name;
}

// Has to stand above the table that copies it, since objects in one file are initialised in order.
// The 4 among its numbers is what makes it a sixel terminal.
const std::string kVt340 = "\x1b[?63;1;2;4;6c";

const std::string kTmux = "\x1b[>84;0;0c";
const std::string kXterm = "\x1b[>41;379;0c";

const Standing kStandings[] = {
    // tmux lets strings through: the terminal outside answers, and takes the pictures.
    {"TmuxPassing",
     kTmux,
     true,
     {kXterm},
     kVt340,
     Multiplexer::Tmux,
     PictureProtocol::Sixel,
     "\x1bPtmux;",
     false},
    // tmux cannot say: the outside's answer is waited for.
    {"TmuxUnknown",
     kTmux,
     std::nullopt,
     {kXterm},
     kVt340,
     Multiplexer::Tmux,
     PictureProtocol::Sixel,
     "\x1bPtmux;",
     false},
    // tmux inside tmux: the pictures are wrapped for both.
    {"TmuxInTmux",
     kTmux,
     true,
     {kTmux, kXterm},
     kVt340,
     Multiplexer::Tmux,
     PictureProtocol::Sixel,
     "\x1bPtmux;\x1b\x1bPtmux;",
     false},
    // tmux passes nothing on: nothing is asked that would only wait out the timeout.
    {"TmuxRefusing", kTmux, false, {}, "", Multiplexer::Tmux, PictureProtocol::None, "", true},
    {"Screen",
     "\x1b[>83;40900;0c",
     std::nullopt,
     {},
     "",
     Multiplexer::Screen,
     PictureProtocol::None,
     "",
     false},
    // TMUX inherited by a terminal started from a tmux shell: that terminal answers itself,
    // and is asked as it is, nothing wrapped.
    {"TerminalWithTmuxVariable",
     kXterm,
     true,
     {},
     "\x1b_Gi=31;OK\x1b\\\x1b[?62c",
     Multiplexer::None,
     PictureProtocol::Kitty,
     "\x1b_Gi=31",
     false},
};

// The fixture already is a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class Standings : public ProbeOnPty, public ::testing::WithParamInterface<Standing> {};

TEST_P(Standings, TheTerminalsOwnAnswerSaysWhatStandsBetween) {
  const Standing& c = GetParam();
  PlayedTerminal played;
  std::thread terminal([&] { played = play(pty, c.kindReply, c.outside, c.pictureReply); });
  int asked = 0;
  const auto start = std::chrono::steady_clock::now();
  ProbeSettings settings;
  settings.timeoutMs = 5000;
  settings.mayBeMultiplexed = true;
  settings.tmuxPassesStrings = [&] {
    ++asked;
    return c.passes;
  };
  const ProbeResult result = probeTerminal(pty.slave(), pty.slave(), settings);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  terminal.join();
  // Nothing a multiplexer takes for a title or a status line before it is known to be none.
  EXPECT_EQ(played.firstQuery, "\x1b[6n\x1b[>c\x1b[c");
  EXPECT_EQ(result.multiplexer, c.multiplexer);
  EXPECT_EQ(result.protocol, c.protocol);
  EXPECT_EQ(result.passthroughRefused, c.refused);
  EXPECT_EQ(result.cursorRow, 7);
  EXPECT_EQ(result.otherBytes, "");
  EXPECT_EQ(asked, c.multiplexer == Multiplexer::Tmux ? 1 : 0);
  if (*c.secondQuery == '\0') {
    EXPECT_EQ(pty.readQuiet(50), "");
  } else {
    EXPECT_TRUE(played.secondQuery.starts_with(c.secondQuery)) << played.secondQuery;
  }
  EXPECT_LT(took, 2000) << "waited out the timeout";
  // One kind asked outside each level of tmux found.
  EXPECT_EQ(result.tmuxLevels, int(c.outside.size()));
}

// An outer tmux that passes nothing on answers nothing asked through it: no picture is asked
// for then, and the hint can name the nesting.
TEST_F(ProbeOnPty, AnOuterTmuxPassingNothingOnEndsTheQuestions) {
  PlayedTerminal played;
  std::thread terminal([&] { played = play(pty, kTmux, {kTmux, ""}, ""); });
  ProbeSettings settings;
  settings.timeoutMs = 300;
  settings.mayBeMultiplexed = true;
  settings.tmuxPassesStrings = [] { return std::optional<bool>(true); };
  const ProbeResult result = probeTerminal(pty.slave(), pty.slave(), settings);
  terminal.join();
  EXPECT_EQ(result.multiplexer, Multiplexer::Tmux);
  EXPECT_EQ(result.protocol, PictureProtocol::None);
  EXPECT_EQ(result.tmuxLevels, 2);
  EXPECT_TRUE(result.outerTmuxRefused);
  EXPECT_EQ(pty.readQuiet(50), "");
}

INSTANTIATE_TEST_SUITE_P(Between, Standings, ::testing::ValuesIn(kStandings),
                         [](const auto& tested) { return std::string(tested.param.name); });

// A slow link: the answer comes long after a few hundred milliseconds, and is still taken;
// the time it took is measured.
TEST_F(ProbeOnPty, ALateAnswerIsWaitedForAndTimed) {
  std::thread terminal([this] {
    std::string query;
    ASSERT_TRUE(pty.readUntil("\x1b[c", query));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // This reply settles the protocol but not the end of the probe, which still waits for the
    // attributes 100 ms later.
    pty.type("\x1b_Gi=31;OK\x1b\\");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty.type("\x1b[?62c");
  });
  const ProbeResult result = probeTerminal(pty.slave(), pty.slave(), {});
  terminal.join();
  EXPECT_EQ(result.protocol, PictureProtocol::Kitty);
  EXPECT_EQ(result.otherBytes, "");
  // The two pauses add up to 800 ms, so the time has to run up to the last reply and not to the
  // first; 10 ms are left for rounding.
  EXPECT_GE(result.roundTripMs, 790);
  EXPECT_LT(result.roundTripMs, 3000);
}

}  // namespace
}  // namespace zelvane::frontends::terminal
