// How the receiver picks the frame to parse, what it reports, and how it
// survives a broken stream.
#include "LinkFixture.h"

#include "runtime/DovuException.h"
#include "runtime/Singleton.h"

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace commtest;
using dovu::DovuException;

namespace {

struct FrameChoiceCase
{
  char const *name;
  int side; // 2: not yet known
  std::vector<std::string> chunks;
  std::string expected; // the parsed message as wire text
};

std::ostream &operator<<(std::ostream &out, FrameChoiceCase const &c) { return out << c.name; }

class FrameChoice : public Link, public ::testing::WithParamInterface<FrameChoiceCase>
{
};

/// Runs receive and returns the text of what it threw (or "").
template <class F>
std::string thrownText(F f)
{
  try
  {
    f();
  }
  catch (DovuException *e)
  {
    std::unique_ptr<DovuException> owned(e);
    return std::string("DovuException: ") + e->what();
  }
  catch (std::exception const &e)
  {
    return std::string("runtime_error: ") + e.what();
  }
  return "";
}

} // namespace

TEST_P(FrameChoice, ParsesTheChosenFrame)
{
  FrameChoiceCase const &c = GetParam();
  side = c.side;
  serverWriteChunks(c.chunks);
  ASSERT_EQ(thrownText([&] { comm->receive(); }), "");
  EXPECT_EQ(parsed(*comm), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
  Receiver, FrameChoice,
  ::testing::Values(
    FrameChoiceCase{"two frames in one read, side unknown: the first", 2, {frame("(a)") + frame("(b)")}, " (a)"},
    FrameChoiceCase{"two frames in one read, side known: the last", 0, {frame("(a)") + frame("(b)")}, " (b)"},
    FrameChoiceCase{"three frames, side known (right)", 1, {frame("(a)") + frame("(b c)") + frame("(d)")}, " (d)"},
    FrameChoiceCase{"second prefix cut after 2 bytes, side known",
                    0,
                    {frame("(a)") + prefix(3).substr(0, 2), prefix(3).substr(2) + "(b)"},
                    " (b)"},
    FrameChoiceCase{"second prefix cut, side unknown: the first", 2,
                    {frame("(a)") + prefix(3).substr(0, 2), prefix(3).substr(2) + "(b)"}, " (a)"},
    FrameChoiceCase{"payload in three reads",
                    0,
                    {prefix(14) + "(time", " (now", " 1))"},
                    " (time (now 1))"},
    FrameChoiceCase{"prefix alone, then the payload", 2, {prefix(3), "(a)"}, " (a)"},
    FrameChoiceCase{"bytes before the first prefix are skipped", 2, {"xyz" + frame("(a)")}, " (a)"},
    FrameChoiceCase{"three bytes without a zero, then a frame", 2, {"abc", frame("(a)")}, " (a)"},
    FrameChoiceCase{"prefix announcing 65535 is dropped", 2, {prefix(65535) + "(junk)", frame("(ok)")}, " (ok)"},
    FrameChoiceCase{"prefix announcing 2^32-1 is dropped", 2, {prefix(0xffffffffu) + "(junk)", frame("(ok)")},
                    " (ok)"},
    FrameChoiceCase{"a length of 65534 is accepted", 2, {frame("(a" + std::string(65531, 'x') + ")")},
                    " (a" + std::string(65531, 'x') + ")"},
    FrameChoiceCase{"zero length: an empty message", 2, {prefix(0)}, ""},
    FrameChoiceCase{"carriage return is part of a word", 2, {frame("(a b\r)")}, " (a b\r)"}),
  [](::testing::TestParamInfo<FrameChoiceCase> const &info) { return "case" + std::to_string(info.index); });

// Once the side is known, a zero byte at the start plus the announced length
// decides where the scan goes on: on a zero there it continues one byte
// after it, otherwise four bytes after the start.
TEST_F(Link, SideKnownScanSkipsToTheByteAfterAZeroAtStartPlusLength)
{
  side = 0;
  // Start 0 announces 4; byte 4 is a zero, so the scan goes on at 5, which
  // becomes the frame start: its "length" is 00 00 03 '(' = 808, beyond the
  // data, and the payload fed begins "a)" -> the parser fails at ")".
  serverWrite(prefix(4) + prefix(3) + "(a)" + frame("(b)"));
  std::string text = thrownText([&] { comm->receive(); });
  EXPECT_EQ(text.rfind("DovuException: parser error, unknown parser or lexer error (current char: ')')", 0), 0u)
    << text;
  EXPECT_NE(text.find(" at character #1 with context: (len=9) a)"), std::string::npos) << text;
}

TEST_F(Link, ReadsTheMissingTailWithoutTakingTheNextFrame)
{
  side = 0;
  serverWriteChunks({prefix(14) + "(time", " (now 1))" + frame("(next)")});
  comm->receive();
  EXPECT_EQ(parsed(*comm), " (time (now 1))");
  joinWriter();
  comm->receive();
  EXPECT_EQ(parsed(*comm), " (next)");
}

TEST_F(Link, FrameSplitAtEveryByteBoundaryIsParsedWhole)
{
  std::string whole = frame("(time (now 46.20))(GS (t 0.00) (pm BeforeKickOff))");
  for (int s : {0, 2})
    for (std::size_t cut = 1; cut < whole.size(); ++cut)
    {
      side = s;
      serverWriteChunks({whole.substr(0, cut), whole.substr(cut)});
      ASSERT_EQ(thrownText([&] { comm->receive(); }), "") << "cut " << cut;
      EXPECT_EQ(parsed(*comm), " (time (now 46.20)) (GS (t 0.00) (pm BeforeKickOff))") << "cut " << cut;
      joinWriter();
    }
}

// The whole buffer is filled by the first read and the chosen frame start
// lies in its last 2 bytes: the held bytes must move to the buffer's start
// so the rest of the prefix can be read.
TEST_F(Link, PrefixCutByTheEndOfAFullBufferDoesNotStall)
{
  side = 0;
  std::string first = frame("(" + std::string(65528, 'x') + ")"); // 65534 bytes
  std::string second = frame("(b)");
  ASSERT_EQ(first.size() + 2, dovu::AgentSocketComm::bufferSize);
  serverWriteChunks({first + second.substr(0, 2), second.substr(2)});
  ASSERT_EQ(thrownText([&] { comm->receive(); }), "");
  EXPECT_EQ(parsed(*comm), " (b)");
}

TEST_F(Link, ZeroByteInPayloadIsReportedAndWrapped)
{
  std::string payload = "(a bcd " + std::string(1, '\0') + std::string(111, 'e') + ")";
  ASSERT_EQ(payload.size(), 120u);
  serverWrite(frame(payload));
  ::testing::internal::CaptureStderr();
  std::string text = thrownText([&] { comm->receive(); });
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("There is a zero here on column 7 (len = 120)\n"), std::string::npos) << err;
  std::string expected = "DovuException: parser error, Found a zero in the parser buffer (this usually means that "
                         "something went wrong with the agent<->server communication).\n at character #7 with "
                         "context: (len=120) (a bcd ";
  EXPECT_EQ(text.substr(0, expected.size()), expected);
}

TEST_F(Link, ParserErrorInsidePayloadIsWrappedWithPositionAndContext)
{
  serverWrite(frame("(a)b"));
  ::testing::internal::CaptureStderr();
  std::string text = thrownText([&] { comm->receive(); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "DovuException: parser error, unknown parser or lexer error (current char: 'b')\n"
                  " at character #3 with context: (len=4) (a)b\n\n");
}

TEST_F(Link, ErrorOfTheFinalNewlineLeavesUnwrapped)
{
  serverWrite(frame("(a (b c)"));
  ::testing::internal::CaptureStderr();
  std::string text = thrownText([&] { comm->receive(); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "DovuException: parse error, predicate is not closed\n");
}

TEST_F(Link, CharactersAfterACompletedMessageAreSkipped)
{
  struct
  {
    std::string payload;
    std::string expected;
  } cases[] = {{"(a)\n(b)", " (a)"}, {"\n(a)", ""}, {"(a)(b)\n(c", " (a) (b)"}};
  for (auto const &c : cases)
  {
    side = 0;
    serverWriteChunks({prefix(static_cast<uint32_t>(c.payload.size())) + c.payload.substr(0, 2), c.payload.substr(2)});
    ASSERT_EQ(thrownText([&] { comm->receive(); }), "") << c.payload;
    EXPECT_EQ(parsed(*comm), c.expected);
    joinWriter();
    // The skipped bytes were taken with their frame: the next one is intact.
    serverWrite(frame("(after)"));
    ASSERT_EQ(thrownText([&] { comm->receive(); }), "");
    EXPECT_EQ(parsed(*comm), " (after)");
  }
}

TEST_F(Link, ServerClosingRaisesConnectionDiedAtOnce)
{
  struct
  {
    char const *name;
    std::string before;
  } cases[] = {{"nothing sent", ""}, {"mid prefix", prefix(10).substr(0, 2)}, {"mid payload", prefix(10) + "(abc"}};
  for (auto const &c : cases)
  {
    SetUp();
    serverWrite(c.before);
    closeServer();
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(thrownText([&] { comm->receive(); }), "runtime_error: connection died") << c.name;
    // And again: no spinning, no waiting for the silence limit.
    EXPECT_EQ(thrownText([&] { comm->receive(); }), "runtime_error: connection died") << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500)) << c.name;
  }
}

TEST_F(Link, PreviousTreeStaysWhenReceptionFailsBeforeAFrame)
{
  serverWrite(frame("(a 1)"));
  comm->receive();
  closeServer();
  EXPECT_EQ(thrownText([&] { comm->receive(); }), "runtime_error: connection died");
  EXPECT_EQ(parsed(*comm), " (a 1)");
}

TEST_F(Link, SilentServerIsGivenUpOn)
{
  timeval shortWait{0, 50000};
  ::setsockopt(agentFd, SOL_SOCKET, SO_RCVTIMEO, &shortWait, sizeof shortWait);
  timeval now;
  gettimeofday(&now, nullptr);
  now.tv_sec -= 6;
  comm->setTimeOfLastData(now);
  EXPECT_EQ(thrownText([&] { comm->receive(); }), "runtime_error: Server seems to have given up");
}

TEST_F(Link, ReadErrorCarriesTheSystemText)
{
  comm->setSocket(nuxo::Socket());
  EXPECT_EQ(thrownText([&] { comm->receive(); }), std::string("runtime_error: ") + std::strerror(EBADF));
}

TEST_F(Link, MissingWorldModelFailsBeforeAnyByteIsTaken)
{
  if (dovu::Singleton<dovu::WorldModel>::exists())
    GTEST_SKIP() << "a world model exists in this process";
  dovu::AgentSocketComm fresh;
  fresh.setSocket(nuxo::Socket::adopt(::dup(agentFd)));
  serverWrite(frame("(a)"));
  std::string text = thrownText([&] { fresh.receive(); });
  EXPECT_EQ(text, "runtime_error: A Singleton<PN4dovu10WorldModelE> must be initialized before use. Call "
                  "initialize first.");
  // The frame is still there for the next receiver.
  comm->receive();
  EXPECT_EQ(parsed(*comm), " (a)");
}

// Streams of hostile bytes: whatever comes, each receive returns, throws a
// parser error or "connection died" once the stream ends; nothing crashes,
// leaks or hangs.
TEST_F(Link, HostileStreamsEndInConnectionDied)
{
  std::string zeros(40, '\0');
  std::vector<std::string> streams = {
    "garbage without any zero byte at all",
    prefix(0) + prefix(0) + prefix(0),
    prefix(1) + "(" + prefix(2) + "()",
    prefix(65535) + std::string(100, 'x'),
    prefix(0xffffffffu),
    zeros,
    frame("((((((((((") + frame(")))))") + frame("(a (b (c"),
    prefix(20) + "(a)",
    std::string("\x00\x00\xff\xfe(a)", 7) + frame("(ok)"),
  };
  for (std::string const &s : streams)
    for (int sd : {0, 2})
    {
      SetUp();
      side = sd;
      serverWrite(s);
      closeServer();
      ::testing::internal::CaptureStderr();
      std::string last;
      int calls = 0;
      while (last != "runtime_error: connection died" && calls < 100)
      {
        last = thrownText([&] { comm->receive(); });
        ++calls;
      }
      ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(last, "runtime_error: connection died");
    }
}
