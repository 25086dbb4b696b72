#include "frontends/terminal/picture_probe.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "frontends/terminal/key_decoder.h"
#include "tests/frontends/terminal/picture_decoding.h"
#include "tests/frontends/terminal/pty.h"

namespace zelvane::platform::terminal {
namespace {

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
    scanner.finish();
    EXPECT_EQ(scanner.protocol(), reply.protocol) << byteByByte;
    EXPECT_EQ(scanner.finished(), reply.finished) << byteByByte;
    EXPECT_EQ(scanner.otherBytes(), reply.otherBytes) << byteByByte;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Replies, ::testing::ValuesIn(kReplies),
                         [](const auto& tested) { return std::string(tested.param.name); });

// What the probe leaves unread goes to the key decoder, which must skip the rest of a reply
// that goes on past the probe, however long: it never comes out as keys.
TEST(ReplyScanner, AnEndlessReplyIsKeptBoundedAndNeverBecomesKeys) {
  for (const std::string start : {"\x1b_Gi=31;", "\x1b[?"}) {
    SCOPED_TRACE(start);
    const std::string filler(1 << 20, start[1] == '_' ? 'x' : '1');
    ReplyScanner scanner;
    scanner.feed("a" + start);
    for (int i = 0; i < 4; ++i) scanner.feed(filler);
    scanner.finish();
    EXPECT_FALSE(scanner.finished());
    EXPECT_LE(scanner.otherBytes().size(), 1 + ReplyScanner::kMaxReplyBytes);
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
  testing::Pty pty;
};

TEST_F(ProbeOnPty, AsksOnceAndReadsTheAnswer) {
  // A terminal that answers when asked, in two pieces, with a key typed in between.
  std::thread terminal([this] {
    std::string query;
    ASSERT_TRUE(pty.readUntil("\x1b[c", query));
    EXPECT_EQ(query, pictureQuery());
    pty.type("\x1b[?63;1;2;");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.type("4;6c");
  });
  std::string typed;
  EXPECT_EQ(probePictures(pty.slave(), pty.slave(), 2000, typed), PictureProtocol::Sixel);
  terminal.join();
  EXPECT_EQ(typed, "");
  EXPECT_EQ(pictureQuery(), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
}

TEST_F(ProbeOnPty, GivesUpAfterTheTimeoutWhenNothingAnswers) {
  std::string typed;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(probePictures(pty.slave(), pty.slave(), 300, typed), PictureProtocol::None);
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
    pty.type("h\x1b[?62c");
  });
  std::string typed;
  EXPECT_EQ(probePictures(pty.slave(), pty.slave(), 2000, typed), PictureProtocol::None);
  terminal.join();
  EXPECT_EQ(typed, "h");
}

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

TEST_P(TmuxPassthrough, EachStringInOneOfItsOwnWithEscDoubled) {
  const std::string wrapped = tmuxPassthrough(GetParam().bytes);
  EXPECT_EQ(wrapped, GetParam().wrapped);
  const testing::ThroughTmux through = testing::throughTmux(wrapped);
  EXPECT_EQ(through.error, "");
  EXPECT_EQ(through.passed, GetParam().bytes);
  EXPECT_EQ(through.kept, "");
}

INSTANTIATE_TEST_SUITE_P(Bytes, TmuxPassthrough, ::testing::ValuesIn(kWrappings),
                         [](const auto& tested) { return std::string(tested.param.name); });

// tmux takes an APC string as the pane's title, screen as its status line.
TEST(PictureQuery, NoStringForAMultiplexerToReadItself) {
  const testing::ThroughTmux tmux = testing::throughTmux(pictureQuery(Multiplexer::Tmux));
  EXPECT_EQ(tmux.error, "");
  EXPECT_EQ(tmux.kept, "");
  EXPECT_EQ(tmux.passed, pictureQuery(Multiplexer::None));
  EXPECT_EQ(pictureQuery(Multiplexer::Screen), "\x1b[c");
}

TEST(PictureQuery, MultiplexerFromItsVariables) {
  EXPECT_EQ(multiplexerFrom(nullptr, nullptr), Multiplexer::None);
  EXPECT_EQ(multiplexerFrom("", ""), Multiplexer::None);
  EXPECT_EQ(multiplexerFrom("/tmp/tmux-0/default,123,0", nullptr), Multiplexer::Tmux);
  EXPECT_EQ(multiplexerFrom(nullptr, "123.pts-0.host"), Multiplexer::Screen);
  EXPECT_EQ(multiplexerFrom("/tmp/tmux-0/default,123,0", "123.pts-0.host"), Multiplexer::Tmux);
}

// The terminal outside tmux answers; tmux itself, asked nothing, says nothing.
TEST_F(ProbeOnPty, InsideTmuxTheTerminalOutsideAnswers) {
  std::thread terminal([this] {
    std::string query;
    ASSERT_TRUE(pty.readUntil("[c\x1b\\", query));
    EXPECT_EQ(query, pictureQuery(Multiplexer::Tmux));
    pty.type("\x1b[?63;1;2;4;6c");
  });
  std::string typed;
  EXPECT_EQ(probePictures(pty.slave(), pty.slave(), 2000, typed, Multiplexer::Tmux),
            PictureProtocol::Sixel);
  terminal.join();
  EXPECT_EQ(typed, "");
}

}  // namespace
}  // namespace zelvane::platform::terminal
